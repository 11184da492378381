/*
 * Builds the task card in code: a picture, a title label that can take any number of lines, and a
 * centred date. `setTitle` starts every title again from the nib's font.
 */
#include "MyClass/KpTaskCell.h"

#include "MyClass/KpClassLook.h"
#include "classify/KpFitText.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"

void KpTaskCell::registerNib() {
  if (UINib::hasNib("KpTaskCell")) return;
  UINib::registerNib("KpTaskCell", [](const std::shared_ptr<void>&) {
    auto cell = KpTaskCell::create(CGRectMake(0, 0, 210, 181));
    auto content = KpClassLook::card(cell);
    cell->taskImgView = UIImageView::create(CGRectMake(15, 12, 180, 100));
    cell->taskImgView->setImage(UIImage::imageNamed("give_task_01"));
    content->addSubview(cell->taskImgView);
    cell->taskTitleLbl = KpClassLook::title(CGRectMake(8, 116, 194, 40));
    cell->taskTitleLbl->setNumberOfLines(0);
    // Keeps the title's first font so that `setTitle` can restore it after an earlier shrink.
    cell->titleFont_ = cell->taskTitleLbl->font();
    content->addSubview(cell->taskTitleLbl);
    cell->dateTimeLbl = KpClassLook::label(CGRectMake(8, 156, 194, 18), 11);
    cell->dateTimeLbl->setTextAlignment(NSTextAlignment::Center);
    content->addSubview(cell->dateTimeLbl);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}

void KpTaskCell::setTitle(const std::string& title) {
  // The font is reset before the text is set, because this reused card may have shrunk it for an
  // earlier, longer title.
  taskTitleLbl->setFont(titleFont_);
  taskTitleLbl->setText(title);
  KpFitText::shrink(*taskTitleLbl, 8);
}
