/*
 * Registers, once, a builder for nib "KpTaskInfoCell" that makes the row in code at the screen's
 * width less 24 and lays its four views across it.
 */
#include "MyClass/KpTaskInfoCell.h"

#include "MyClass/KpClassLook.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpTaskInfoCell::registerNib() {
  if (UINib::hasNib("KpTaskInfoCell")) return;
  // The builder ignores its owner argument and returns the one cell as the nib's only top-level
  // view; the hasNib check above keeps a second call from registering it again.
  UINib::registerNib("KpTaskInfoCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width - 24;
    auto cell = std::make_shared<KpTaskInfoCell>(UITableViewCellStyle::Default, "KpTaskInfoCell");
    cell->setFrame(CGRectMake(0, 0, w, 72));
    cell->headImgVirw = UIImageView::create(CGRectMake(14, 12, 48, 48));
    // Clipped to a circle as the nib is loaded.
    cell->headImgVirw->layer()->setCornerRadius(cell->headImgVirw->width() / 2);
    cell->headImgVirw->layer()->setMasksToBounds(true);
    // Name and time share a column from x 74 that stops 96 short of the right edge, which leaves
    // room for the state label at w − 90. For example, w is 351 on a 375-wide screen, so the
    // labels run from 74 to 255 and the state label from 261 to 337.
    cell->nameLbl = KpClassLook::label(CGRectMake(74, 14, w - 170, 22), 16);
    cell->timeLbl = KpClassLook::label(CGRectMake(74, 40, w - 170, 18), 11);
    cell->stateLbl = KpClassLook::label(CGRectMake(w - 90, 24, 76, 24), 15);
    cell->stateLbl->setTextAlignment(NSTextAlignment::Right);
    cell->stateLbl->setTextColor(UIColor::colorWithRed(0.9, 0.4, 0.1, 1));
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{cell->headImgVirw, cell->nameLbl, cell->timeLbl, cell->stateLbl}) {
      cell->contentView()->addSubview(v);
    }
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
