/*
 * Registers the region row as the nib "KpZSelectionAreaCell", but only on the first call. Its
 * factory builds a name label and a confirm button and hands both to the cell's weak outlets.
 */
#include "study/KpZSelectionAreaCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZSelectionAreaCell::registerNib() {
  if (UINib::hasNib("KpZSelectionAreaCell")) return;
  UINib::registerNib("KpZSelectionAreaCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    // "cellID" matches the identifier the region list dequeues with.
    auto cell = std::make_shared<KpZSelectionAreaCell>(UITableViewCellStyle::Default, "cellID");
    cell->setFrame(CGRectMake(0, 0, w, 44));
    // For w = 375 the label runs from 20 to 275 and the button from 295 to 355, leaving 20 points
    // free on either side of the button.
    auto label = UILabel::create(CGRectMake(20, 7, w - 120, 30));
    label->setFont(UIFont::systemFontOfSize(16));
    auto enter = UIButton::buttonWithType(UIButtonType::Custom);
    enter->setFrame(CGRectMake(w - 80, 7, 60, 30));
    enter->setTitle("确定", UIControlStateNormal);
    enter->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    enter->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateNormal);
    cell->contentView()->addSubview(label);
    cell->contentView()->addSubview(enter);
    cell->adressLabel = label;
    // Both outlets are weak; the content view keeps the label and button alive.
    cell->enterButton = enter;
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
