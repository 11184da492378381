/*
 * Registers, once, a builder for the "TaskCell" nib: a 70-point row as wide as the screen less 30,
 * holding a bold orange number label and a two-line name label.
 */
#include "study/TaskCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void TaskCell::registerNib() {
  if (UINib::hasNib("TaskCell")) return;
  UINib::registerNib("TaskCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width - 30;
    auto cell = std::make_shared<TaskCell>(UITableViewCellStyle::Default, "TaskCell");
    cell->setFrame(CGRectMake(0, 0, w, 70));
    auto num = UILabel::create(CGRectMake(20, 20, 36, 30));
    num->setFont(UIFont::boldSystemFontOfSize(18));
    num->setTextAlignment(NSTextAlignment::Center);
    num->setTextColor(UIColor::colorWithRed(0.93, 0.45, 0.13, 1));
    // The name label starts 66 points in and leaves 20 at the right end, so it is 86 points
    // narrower than the row.
    auto name = UILabel::create(CGRectMake(66, 10, w - 86, 50));
    name->setFont(UIFont::systemFontOfSize(16));
    name->setNumberOfLines(2);
    name->setTextColor(UIColor::darkGrayColor());
    cell->contentView()->addSubview(num);
    cell->contentView()->addSubview(name);
    // The cell keeps weak pointers to the labels, which its content view owns.
    cell->numLB = num;
    cell->NameLB = name;
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
