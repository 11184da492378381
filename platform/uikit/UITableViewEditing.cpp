// UITableView, editing: editing mode, swipe-to-delete with its confirmation, and reordering
// rows by their handles.
#include "uikit/UITableView.h"

#include <algorithm>

#include "uikit/UISwipeGestureRecognizer.h"

namespace {

// A left swipe on an editable row: fails at once when the row under the finger cannot be
// deleted, so an ancestor's swipe still gets the stroke.
class UITableViewSwipeToDeleteRecognizer : public UISwipeGestureRecognizer {
 public:
  // `canDelete` answers for a point in the table's bounds space.
  UITableViewSwipeToDeleteRecognizer(const std::shared_ptr<UITableView>& table, std::function<bool(CGPoint)> canDelete)
      : table_(table), canDelete_(std::move(canDelete)) {
    direction = UISwipeGestureRecognizerDirectionLeft;
  }
  OBJECT_CLASS(UITableViewSwipeToDeleteRecognizer)
  void touchesBegan(const UITouch& touch) override {
    UISwipeGestureRecognizer::touchesBegan(touch);
    auto table = table_.lock();
    // The start is kept in the table's space so that the action later finds the row where the
    // stroke began, not where it ended.
    start_ = table ? table->convertPointFromView(touch.windowLocation, nullptr) : CGPoint{};
    if (!table || !canDelete_(start_)) setState(UIGestureRecognizerState::Failed);
  }
  CGPoint start() const { return start_; }

 private:
  std::weak_ptr<UITableView> table_;
  std::function<bool(CGPoint)> canDelete_;
  CGPoint start_{};
};

}  // namespace

// Makes the swipe recogniser only once. When self() is empty it does nothing, and a later call
// tries again. Both closures hold the table weakly, because the table owns the recogniser through
// swipe_.
void UITableView::ensureRecognizers() {
  if (swipe_) return;
  auto self = this->self();
  if (!self) return;
  std::weak_ptr<UITableView> weak = self;
  auto swipe = UITableViewSwipeToDeleteRecognizer::create(self, [weak](CGPoint p) {
    auto table = weak.lock();
    return table && table->canSwipeToDeleteAtPoint(p);
  });
  swipe->addAction([weak](const std::shared_ptr<UIGestureRecognizer>& gr) {
    auto table = weak.lock();
    auto s = std::dynamic_pointer_cast<UITableViewSwipeToDeleteRecognizer>(gr);
    if (table && s) table->swipeToDeleteAtPoint(s->start());
  });
  swipe_ = swipe;
  addGestureRecognizer(swipe_);
}

// ---- Editing.

void UITableView::configureEditing(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& ip) {
  auto self = this->self();
  auto ds = dataSource();
  auto d = delegate();
  bool canEdit = ds && ds->tableView_canEditRowAtIndexPath(self, ip);
  cell->editingStyle = canEdit && d ? d->tableView_editingStyleForRowAtIndexPath(self, ip)
                       : canEdit    ? UITableViewCellEditingStyle::Delete
                                    : UITableViewCellEditingStyle::None;
  cell->showsReorderControl = ds && ds->tableView_canMoveRowAtIndexPath(self, ip);
  cell->shouldIndentWhileEditing = !d || d->tableView_shouldIndentWhileEditingRowAtIndexPath(self, ip);
  cell->setEditing(editing_, false);
}

// animated is ignored. Confirmations are hidden first, so a swiped row does not keep its button
// into editing mode. Only visible cells are reconfigured here; cells that come on screen later get
// the same setup in installCell.
void UITableView::setEditing(bool editing, bool animated) {
  (void)animated;
  editing_ = editing;
  hideDeleteConfirmations();
  for (const auto& [ip, cell] : visible_) configureEditing(cell, ip);
}

bool UITableView::anyDeleteConfirmation() const {
  for (const auto& [ip, cell] : visible_)
    if (cell->isShowingDeleteConfirmation()) return true;
  return false;
}

void UITableView::hideDeleteConfirmations() {
  for (const auto& [ip, cell] : visible_) cell->hideDeleteConfirmation();
}

// False in editing mode, for a point with no row, and for a row whose style is not Delete, such as
// Insert.
bool UITableView::canSwipeToDeleteAtPoint(CGPoint p) {
  // Works on a table that does not scroll too.
  if (editing_) return false;
  auto ip = indexPathForRowAtPoint(p);
  if (!ip) return false;
  auto self = this->self();
  auto ds = dataSource();
  if (!ds || !ds->tableView_canEditRowAtIndexPath(self, *ip)) return false;
  auto d = delegate();
  auto style = d ? d->tableView_editingStyleForRowAtIndexPath(self, *ip) : UITableViewCellEditingStyle::Delete;
  return style == UITableViewCellEditingStyle::Delete;
}

void UITableView::swipeToDeleteAtPoint(CGPoint p) {
  // Asked again because the table may have changed since the touch began. A row that is not on
  // screen gets no confirmation, and the others are hidden first so that only this row shows one.
  if (!canSwipeToDeleteAtPoint(p)) return;
  auto ip = indexPathForRowAtPoint(p);
  auto it = visible_.find(*ip);
  if (it == visible_.end()) return;
  hideDeleteConfirmations();
  auto d = delegate();
  std::string title = d ? d->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(self(), *ip)
                        : "Delete";
  it->second->showDeleteConfirmation(title);
}

// Handles a tap on the edit control. An Insert row commits at once. A row already showing its
// confirmation hides it, so a second tap toggles it off. Any other row hides the rest and shows
// its own.
void UITableView::cellEditControlTapped(Passkey<UITableViewCell>, const std::shared_ptr<UITableViewCell>& cell) {
  auto ip = indexPathForCell(cell);
  if (!ip) return;
  auto self = this->self();
  if (cell->editingStyle == UITableViewCellEditingStyle::Insert) {
    if (auto ds = dataSource()) ds->tableView_commitEditingStyle(self, UITableViewCellEditingStyle::Insert, *ip);
    return;
  }
  if (cell->isShowingDeleteConfirmation()) {
    cell->hideDeleteConfirmation();
    return;
  }
  hideDeleteConfirmations();
  auto d = delegate();
  cell->showDeleteConfirmation(d ? d->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(self, *ip) : "Delete");
}

void UITableView::cellDeleteConfirmed(Passkey<UITableViewCell>, const std::shared_ptr<UITableViewCell>& cell) {
  auto ip = indexPathForCell(cell);
  // Hidden before the lookup result is checked, so even a cell no longer in the table loses its
  // button.
  cell->hideDeleteConfirmation();
  if (!ip) return;
  if (auto ds = dataSource()) ds->tableView_commitEditingStyle(self(), UITableViewCellEditingStyle::Delete, *ip);
}

void UITableView::reorderTouch(Passkey<UITableViewCell>, const std::shared_ptr<UITableViewCell>& cell,
                               UITouchPhase phase, CGPoint windowPoint) {
  CGPoint p = convertPointFromView(windowPoint, nullptr);
  switch (phase) {
    case UITouchPhase::Began: {
      auto ip = indexPathForCell(cell);
      if (!ip || !editing_) return;
      // Starts a drag only in editing mode and only for a cell on screen. It records the source
      // row, the touch's y and the cell's y, then raises the cell above the other rows.
      reorder_ = {true, *ip, cell, p.y, cell->frame().origin.y};
      bringSubviewToFront(cell);
      break;
    }
    case UITouchPhase::Moved: {
      if (!reorder_.active || reorder_.cell != cell) return;
      const Section& sec = sections_[static_cast<std::size_t>(reorder_.from.section())];
      double first = sec.top + sec.header;
      double h = cell->frame().size.height;
      // The cell follows the finger's vertical travel, clamped to its section's rows. Example:
      // with section top 100, header 20 and three rows of 44 (tops 0, 44, 88, 132), the cell's y
      // stays between 120 and 120 + 132 - 44 = 208.
      double y = std::clamp(reorder_.cellY + p.y - reorder_.startY, first, first + sec.tops.back() - h);
      CGRect f = cell->frame();
      f.origin.y = y;
      cell->setFrame(f);
      break;
    }
    case UITouchPhase::Ended: {
      if (!reorder_.active || reorder_.cell != cell) return;
      NSIndexPath from = reorder_.from;
      const Section& sec = sections_[static_cast<std::size_t>(from.section())];
      double first = sec.top + sec.header;
      double mid = CGRectGetMidY(cell->frame());
      // The row passes every row whose middle it reached, going up or down. A row held at
      // either end is clamped with its middle exactly on the end row's, so reaching counts the
      // equal middle in both directions.
      long to = from.row();
      // Example with those rows, dragging row 0: dropped at y 160, its middle 182 is above row 1's
      // middle 186, so it stays at row 0. Dropped at 208, its middle 230 reaches rows 1 and 2, so
      // to becomes 2.
      for (long r = 0; r < sec.rows; ++r) {
        auto i = static_cast<std::size_t>(r);
        const double other = first + sec.tops[i] + sec.heights[i] / 2;
        if (r < from.row() && mid <= other) --to;
        if (r > from.row() && mid >= other) ++to;
      }
      // Cleared first so that layoutCells no longer passes over the dragged cell and gives it its
      // row's frame.
      reorder_ = {};
      NSIndexPath dest(from.section(), to);
      if (dest != from) {
        moveRowAtIndexPath(from, dest);
        if (auto ds = dataSource()) ds->tableView_moveRowAtIndexPath(self(), from, dest);
      } else {
        layoutCells();
      }
      break;
    }
    // A cancel drops any drag and puts the cells back at their rows; Stationary does nothing.
    case UITouchPhase::Cancelled:
    case UITouchPhase::Stationary:
      if (phase == UITouchPhase::Cancelled && reorder_.active) {
        reorder_ = {};
        layoutCells();
      }
      break;
  }
}
