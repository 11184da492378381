/*
 * Implements a scrolling list of sections and rows. sections_ caches each section's top, header
 * and footer heights, row count and per-row offsets (tops) and heights, and is rebuilt lazily
 * through ensureLoaded once needsReload_ is set. Geometry queries call ensureLoaded, while cell
 * and view queries call layoutCells, which fills visible_, headers_ and footers_. Selection lives
 * in the selected_ set, independent of which cells exist, and touches move through touchesBegan,
 * touchesMoved and touchesEnded with pressed_ as the row under the finger.
 */
#include "uikit/UITableView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "uikit/UIColor.h"

namespace {

// The finger may drift up to 10 points from where it pressed before the press is dropped and the
// drag is left to scrolling.
constexpr double kRowTapSlop = 10;

}  // namespace

UITableView::UITableView() : UITableView(CGRectZero) {}

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
  alwaysBounceVertical = true;
  // Bouncing is on so the list bounces even when its rows are shorter than the view.
  setBackgroundColor(style == UITableViewStyle::Grouped ? UIColor::colorWithWhite(0.94, 1) : UIColor::whiteColor());
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& ds) {
  dataSource_ = ds;
  // Recognizers need the table to be owned by a shared_ptr; until then they are added later, by
  // didMoveToSuperview or didMoveToWindow.
  if (!weak_from_this().expired()) ensureRecognizers();
  // The reload is deferred to the next ensureLoaded or layout rather than done now.
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
  tableDelegate_ = d;
  // The delegate is also passed to the scroll view so it gets the scroll callbacks.
  UIScrollView::setDelegate(d);
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::didMoveToSuperview() {
  UIScrollView::didMoveToSuperview();
  ensureRecognizers();
}

void UITableView::didMoveToWindow() {
  UIScrollView::didMoveToWindow();
  ensureRecognizers();
}

// ---- Views around the rows.

void UITableView::setBackgroundView(std::shared_ptr<UIView> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 keeps the background behind every row, header and footer.
    insertSubview(backgroundView_, 0);
  }
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> v) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(v);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // Geometry is recomputed now only when the data is already loaded; a pending reload will include
  // the header anyway.
  if (!needsReload_) computeGeometry();
  setNeedsLayout();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> v) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(v);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (!needsReload_) computeGeometry();
  setNeedsLayout();
}

// ---- Queries.

bool UITableView::validIndexPath(const NSIndexPath& ip) const {
  // The path is checked against the cached sections_, not the data source, so callers run
  // ensureLoaded first.
  return ip.section() >= 0 && ip.section() < static_cast<long>(sections_.size()) && ip.row() >= 0 &&
         ip.row() < sections_[static_cast<std::size_t>(ip.section())].rows;
}

long UITableView::numberOfSections() {
  ensureLoaded();
  return static_cast<long>(sections_.size());
}

long UITableView::numberOfRowsInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
  return sections_[static_cast<std::size_t>(section)].rows;
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& ip) {
  ensureLoaded();
  if (!validIndexPath(ip)) return CGRectZero;
  // measureRow runs before the heights are read. The row's y is section top + header + row offset;
  // for example, top 100, header 28 and tops[2] 88 give 216 for row 2.
  measureRow(ip);
  const Section& sec = sections_[static_cast<std::size_t>(ip.section())];
  auto r = static_cast<std::size_t>(ip.row());
  return CGRectMake(0, sec.top + sec.header + sec.tops[r], bounds().size.width, sec.heights[r]);
}

CGRect UITableView::rectForHeaderInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
  const Section& sec = sections_[static_cast<std::size_t>(section)];
  return CGRectMake(0, sec.top, bounds().size.width, sec.header);
}

CGRect UITableView::rectForFooterInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(sections_.size())) return CGRectZero;
  const Section& sec = sections_[static_cast<std::size_t>(section)];
  // tops.back() is where the section's rows end, so the footer starts right after the last row.
  return CGRectMake(0, sec.top + sec.header + sec.tops.back(), bounds().size.width, sec.footer);
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) {
  // layoutCells runs first; the result is null when it made no view for that section.
  layoutCells();
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(long section) {
  layoutCells();
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint p) {
  ensureLoaded();
  // Points left or right of the bounds hit no row.
  if (p.x < 0 || p.x >= bounds().size.width) return std::nullopt;
  auto [first, last] = sectionsBetween(p.y, p.y + 1);
  for (auto s = static_cast<std::size_t>(first); s < static_cast<std::size_t>(last); ++s) {
    const Section& sec = sections_[s];
    double y = p.y - sec.top - sec.header;
    // Points in a header, in a footer or below the rows are skipped.
    if (sec.rows == 0 || y < 0 || y >= sec.tops.back()) continue;
    auto it = std::upper_bound(sec.tops.begin(), sec.tops.end(), y);
    // upper_bound finds the first offset past y, and one less is the row. For example, tops {0,
    // 44, 88, 132} with y 50 gives row 1.
    return NSIndexPath(static_cast<long>(s), static_cast<long>(it - sec.tops.begin()) - 1);
  }
  return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const {
  // Only cells now on screen are searched, and no layout is run, so other cells give nullopt.
  for (const auto& [ip, c] : visible_)
    if (c == cell) return ip;
  return std::nullopt;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
  layoutCells();
  std::vector<NSIndexPath> out;
  for (const auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
  layoutCells();
  std::vector<std::shared_ptr<UITableViewCell>> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
  layoutCells();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& ip, UITableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!validIndexPath(ip)) {
    NSLog("UITableView: scrollToRowAtIndexPath with a row that does not exist");
    return;
  }
  CGRect r = rectForRowAtIndexPath(ip);
  double h = bounds().size.height;
  CGPoint o = contentOffset();
  switch (position) {
    case UITableViewScrollPosition::Top: o.y = r.origin.y; break;
    case UITableViewScrollPosition::Middle: o.y = CGRectGetMidY(r) - h / 2; break;
    case UITableViewScrollPosition::Bottom: o.y = CGRectGetMaxY(r) - h; break;
    // None scrolls only as far as needed to show the whole row. For example, with height 600 and
    // offset 0, a row at 700 that is 44 tall moves the offset to 144.
    case UITableViewScrollPosition::None:
      if (r.origin.y < o.y) o.y = r.origin.y;
      else if (CGRectGetMaxY(r) > o.y + h) o.y = CGRectGetMaxY(r) - h;
      break;
  }
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  // Clamping keeps Top or Bottom from scrolling past the content's ends.
  o.y = std::clamp(o.y, lo.y, hi.y);
  setContentOffset(o, animated);
}

// ---- Selection.

void UITableView::selectRowAtIndexPath(const NSIndexPath& ip, bool animated, UITableViewScrollPosition position) {
  ensureLoaded();
  if (!validIndexPath(ip)) return;
  // selected_ is copied because deselectRowAtIndexPath erases from it. The delegate is not told of
  // selections or deselections made here.
  if (!allowsMultipleSelection) {
    for (const auto& old : std::set<NSIndexPath>(selected_))
      if (old != ip) deselectRowAtIndexPath(old, animated);
  }
  // The path stays selected even when its cell is off screen; a visible cell is updated directly.
  selected_.insert(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& ip, bool animated) {
  // No validity check is made, so stale paths are cleared too.
  selected_.erase(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false, animated);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // selected_ is a std::set, so this is the lowest path in its order, not the most recently
  // selected.
  return *selected_.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const {
  return {selected_.begin(), selected_.end()};
}

// ---- Touches on rows: a tap selects.

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  // Each new touch starts with no press. A touch that hides open delete confirmations does nothing
  // else.
  pressed_.reset();
  pressDismissed_ = false;
  if (touches.empty()) return;
  if (anyDeleteConfirmation()) {
    hideDeleteConfirmations();
    pressDismissed_ = true;
    return;
  }
  // No press is recorded when selection is off, or while editing when selection during editing is
  // not allowed.
  if (!allowsSelection || (editing_ && !allowsSelectionDuringEditing)) return;
  pressPoint_ = touches.front()->locationInView(self());
  pressed_ = indexPathForRowAtPoint(pressPoint_);
  if (pressed_) {
    if (auto it = visible_.find(*pressed_); it != visible_.end()) it->second->setHighlighted(true, false);
  }
}

void UITableView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (!pressed_ || touches.empty()) return;
  CGPoint p = touches.front()->locationInView(self());
  // For example, a press at (100, 200) moved to (106, 209) is about 10.8 points away, so the
  // highlight is dropped and the lift selects nothing.
  if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) > kRowTapSlop) {
    if (auto it = visible_.find(*pressed_); it != visible_.end()) it->second->setHighlighted(false, false);
    pressed_.reset();
  }
}

void UITableView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  if (!pressed_) return;
  NSIndexPath ip = *pressed_;
  pressed_.reset();
  auto it = visible_.find(ip);
  if (it != visible_.end()) it->second->setHighlighted(false, false);
  // The path is checked again because the data may have been reloaded between press and lift.
  if (!validIndexPath(ip)) return;
  auto self = this->self();
  auto d = delegate();
  // With multiple selection, tapping a selected row toggles it off and tells the delegate.
  if (allowsMultipleSelection && selected_.count(ip)) {
    deselectRowAtIndexPath(ip, false);
    if (d) d->tableView_didDeselectRowAtIndexPath(self, ip);
    return;
  }
  if (!allowsMultipleSelection) {
    // With single selection, each other selected row is deselected and reported before the tapped
    // row is selected. A tapped row that is already selected gets didSelect again.
    for (const auto& old : std::set<NSIndexPath>(selected_)) {
      if (old == ip) continue;
      deselectRowAtIndexPath(old, false);
      if (d) d->tableView_didDeselectRowAtIndexPath(self, old);
    }
  }
  selected_.insert(ip);
  if (auto cell = visible_.find(ip); cell != visible_.end()) cell->second->setSelected(true, false);
  if (d) d->tableView_didSelectRowAtIndexPath(self, ip);
}

void UITableView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  // A cancelled touch clears the highlight and selects nothing.
  if (pressed_) {
    if (auto it = visible_.find(*pressed_); it != visible_.end()) it->second->setHighlighted(false, false);
  }
  pressed_.reset();
}

bool UITableView::touchShouldBeginScrolling(const std::shared_ptr<UIView>& view) {
  // A drag on a reorder handle moves the row, not the list.
  for (auto v = view; v && v.get() != this; v = v->superview())
    if (v->className() == "UITableViewCellReorderControl") return false;
  return true;
}
