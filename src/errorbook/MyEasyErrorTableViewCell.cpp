/*
 * Registers, once per process, a builder for the "MyEasyErrorTableViewCell" nib that lays the
 * error-prone knowledge point row out in code. The row is a 55-point cell as wide as the screen
 * less 40, with an orange bold number at the left, a two-line name in the middle and a
 * right-aligned red rate at the right, all inside the content view.
 */
#include "errorbook/MyEasyErrorTableViewCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void MyEasyErrorTableViewCell::registerNib() {
  if (UINib::hasNib("MyEasyErrorTableViewCell")) return;
  UINib::registerNib("MyEasyErrorTableViewCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width - 40;
    auto cell = std::make_shared<MyEasyErrorTableViewCell>(UITableViewCellStyle::Default, "easyerrorcell");
    cell->setFrame(CGRectMake(0, 0, w, 55));
    cell->number = UILabel::create(CGRectMake(10, 15, 30, 25));
    cell->number->setFont(UIFont::boldSystemFontOfSize(16));
    cell->number->setTextColor(UIColor::orangeColor());
    // A long name takes a second line in the row.
    cell->des = UILabel::create(CGRectMake(45, 5, w - 125, 45));
    cell->des->setFont(UIFont::systemFontOfSize(15));
    cell->des->setNumberOfLines(2);
    // The rate is placed from the right edge. On a 375-point screen w is 335, so the name spans x
    // 45 to 255 and the rate spans 260 to 325, ten points short of the edge.
    cell->percent = UILabel::create(CGRectMake(w - 75, 15, 65, 25));
    cell->percent->setFont(UIFont::systemFontOfSize(15));
    cell->percent->setTextColor(UIColor::redColor());
    cell->percent->setTextAlignment(NSTextAlignment::Right);
    for (const auto& l : {cell->number, cell->des, cell->percent}) cell->contentView()->addSubview(l);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
