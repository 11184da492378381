/*
 * Builds the account row in code and registers it as the nib "DetailUserInfoTableViewCell", so
 * loading that nib yields one cell carrying the reuse identifier the account screen dequeues.
 */
#include "accounts/DetailUserInfoTableViewCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void DetailUserInfoTableViewCell::registerNib() {
  // Registration happens at most once; later calls return here.
  if (UINib::hasNib("DetailUserInfoTableViewCell")) return;
  UINib::registerNib("DetailUserInfoTableViewCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<DetailUserInfoTableViewCell>(UITableViewCellStyle::Default, "detailuserinfocell");
    cell->setFrame(CGRectMake(0, 0, w, 50));
    cell->name = UILabel::create(CGRectMake(15, 10, 100, 30));
    cell->name->setFont(UIFont::systemFontOfSize(15));
    // The value label runs from x 120 to 40 points short of the right edge, which makes it 215
    // points wide on a 375-point screen.
    cell->value = UILabel::create(CGRectMake(120, 10, w - 160, 30));
    cell->value->setFont(UIFont::systemFontOfSize(15));
    cell->value->setTextAlignment(NSTextAlignment::Right);
    cell->value->setTextColor(UIColor::darkGrayColor());
    cell->contentView()->addSubview(cell->name);
    cell->contentView()->addSubview(cell->value);
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
