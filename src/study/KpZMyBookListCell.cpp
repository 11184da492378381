/*
 * Registers the textbook row as the nib "KpZMyBookListCell", but only on the first call. Its
 * factory builds the cell in code: a name label, an error mark and a delete button, which it hands
 * to the cell's outlets.
 */
#include "study/KpZMyBookListCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZMyBookListCell::registerNib() {
  if (UINib::hasNib("KpZMyBookListCell")) return;
  UINib::registerNib("KpZMyBookListCell", [](const std::shared_ptr<void>&) {
    // As wide as the panel's table.
    const double w = UIScreen::mainScreen().bounds().size.width - 100;
    // The reuse identifier is "cell", not the nib's name, so a table must dequeue this row with
    // "cell".
    auto cell = std::make_shared<KpZMyBookListCell>(UITableViewCellStyle::Default, "cell");
    cell->setFrame(CGRectMake(0, 0, w, 60));
    // Mark and delete button keep clear of the reorder grip at the right edge in edit mode.
    auto name = UILabel::create(CGRectMake(8, 10, w - 110, 40));
    // Up to three lines, so a long textbook and class name wraps inside the 40-point height.
    name->setNumberOfLines(3);
    // With w = 275 on a 375-wide screen, the label runs from 8 to 173, the mark sits at 175 to
    // 191, and the button at 193 to 233.
    auto mark = UIImageView::create(CGRectMake(w - 100, 22, 16, 16));
    mark->setImage(UIImage::imageNamed("error"));
    auto remove = UIButton::buttonWithType(UIButtonType::Custom);
    remove->setFrame(CGRectMake(w - 82, 15, 40, 30));
    remove->setTitle("删除", UIControlStateNormal);
    remove->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    remove->accessibilityLabel = "删除";
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(mark);
    cell->contentView()->addSubview(remove);
    cell->nameLabel = name;
    cell->errorImageView = mark;
    // deleteButton is held strongly, unlike the weak name label and error mark.
    cell->deleteButton = remove;
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
