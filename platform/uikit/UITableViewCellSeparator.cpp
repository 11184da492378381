/*
 * Draws a cell's bottom hairline from its table's settings: the table is reached through the
 * superview cell, and nothing is drawn outside such a cell or when the table's separator style is
 * None.
 */
#include "uikit/UITableViewCellSeparator.h"

#include "paint/StylePainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"

UITableViewCellSeparator::UITableViewCellSeparator() : UIView(CGRectZero) { setUserInteractionEnabled(false); }

void UITableViewCellSeparator::drawRect(CGRect rect) {
  (void)rect;
  auto cell = std::dynamic_pointer_cast<UITableViewCell>(superview());
  auto table = cell ? cell->tableView() : nullptr;
  if (!table || table->separatorStyle == UITableViewCellSeparatorStyle::None) return;
  StylePainter::drawSeparator(UIGraphicsGetCurrentContext(), bounds(), table->separatorInset.left,
                              table->separatorInset.right, table->separatorColor);
}
