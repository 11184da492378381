/*
 * Builds in code the "Kp_DetailErrorCellTableViewCell" nib: a cell holding one wrapping label for
 * a wrong question's text, whose height follows the row height at each layout.
 */
#include "errorbook/Kp_DetailErrorCellTableViewCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void Kp_DetailErrorCellTableViewCell::registerNib() {
  // Registering again is skipped, so repeated calls are harmless.
  if (UINib::hasNib("Kp_DetailErrorCellTableViewCell")) return;
  UINib::registerNib("Kp_DetailErrorCellTableViewCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<Kp_DetailErrorCellTableViewCell>(UITableViewCellStyle::Default, "errortitltcell");
    // For a 375-point screen the cell is 335 wide and the label 190 wide from x 15, leaving 130
    // points free on the right.
    cell->setFrame(CGRectMake(0, 0, w - 40, 40));
    cell->name = UILabel::create(CGRectMake(15, 5, w - 185, 30));
    cell->name->setFont(UIFont::systemFontOfSize(12));
    // Zero lines means no line limit, so the text may use whatever height `layoutSubviews` gives
    // it.
    cell->name->setNumberOfLines(0);
    cell->name->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    cell->contentView()->addSubview(cell->name);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}

void Kp_DetailErrorCellTableViewCell::layoutSubviews() {
  // The base layout runs first so `bounds` holds the final row height: a 60-point row gives a
  // 50-point label, and rows under 10 points give 0.
  UITableViewCell::layoutSubviews();
  // The text fills the row's height, 5 points in from top and bottom.
  if (name) name->setHeight(std::max(0.0, bounds().size.height - 10));
}
