/*
 * Builds the "KpErrorCell" nib in code: a cell with a date label on the left and a red,
 * right-aligned count label on the right, both placed from the screen width.
 */
#include "errorbook/KpErrorCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpErrorCell::registerNib() {
  // Registering again is skipped, so repeated calls are harmless.
  if (UINib::hasNib("KpErrorCell")) return;
  UINib::registerNib("KpErrorCell", [](const std::shared_ptr<void>&) {
    // For a 375-point screen w is 315: the date label spans x 15 to 172.5 and the count label
    // spans x 157.5 to 300, ending 15 points before the cell's right edge.
    const double w = UIScreen::mainScreen().bounds().size.width - 60;
    auto cell = std::make_shared<KpErrorCell>(UITableViewCellStyle::Default, "cell");
    cell->setFrame(CGRectMake(0, 0, w, 44));
    cell->timeLabel = UILabel::create(CGRectMake(15, 7, w / 2, 30));
    cell->timeLabel->setFont(UIFont::systemFontOfSize(15));
    cell->countLabel = UILabel::create(CGRectMake(w / 2, 7, w / 2 - 15, 30));
    cell->countLabel->setFont(UIFont::systemFontOfSize(15));
    cell->countLabel->setTextColor(UIColor::redColor());
    cell->countLabel->setTextAlignment(NSTextAlignment::Right);
    cell->contentView()->addSubview(cell->timeLabel);
    cell->contentView()->addSubview(cell->countLabel);
    // The owner argument is ignored; the nib yields just this cell as its only top-level view.
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
