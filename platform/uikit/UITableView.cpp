#include "uikit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/Log.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UISwipeGestureRecognizer.h"
#include "uikit/UITableViewHeaderFooterView.h"

namespace {

constexpr double kPlainHeaderHeight = 22;
constexpr double kGroupedSpacing = 18;
constexpr double kTapSlop = 10;
// The table's own views for section titles wait under this identifier.
const char* const kTitleViewIdentifier = "UITableView.sectionTitle";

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
    start_ = table ? table->convertPointFromView(touch.windowLocation, nullptr) : CGPoint{};
    if (!table || !canDelete_(start_)) setState(UIGestureRecognizerState::Failed);
  }
  CGPoint start() const { return start_; }

 private:
  std::weak_ptr<UITableView> table_;
  std::function<bool(CGPoint)> canDelete_;
  CGPoint start_{};
};

std::string describeRows(long s, long now, long before, long inserted, long deleted) {
  std::ostringstream out;
  out << "Invalid update: invalid number of rows in section " << s
      << ". The number of rows contained in an existing section after the update (" << now
      << ") must be equal to the number of rows contained in that section before the update (" << before
      << "), plus or minus the number of rows inserted or deleted from that section (" << inserted << " inserted, "
      << deleted << " deleted).";
  return out.str();
}

}  // namespace

UITableView::UITableView() : UITableView(CGRectZero) {}

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
  alwaysBounceVertical = true;
  setBackgroundColor(style == UITableViewStyle::Grouped ? UIColor::colorWithWhite(0.94, 1) : UIColor::whiteColor());
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& ds) {
  dataSource_ = ds;
  if (!weak_from_this().expired()) ensureRecognizers();
  needsReload_ = true;
  setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
  tableDelegate_ = d;
  UIScrollView::setDelegate(d);
  needsReload_ = true;
  setNeedsLayout();
}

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
    insertSubview(backgroundView_, 0);
  }
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> v) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(v);
  if (tableHeaderView_) addSubview(tableHeaderView_);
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

// ---- Loading.

void UITableView::ensureLoaded() {
  if (needsReload_ && !loading_) reloadData();
}

void UITableView::loadSection(long s, Section& sec, bool rowsOnly) {
  auto self = this->self();
  auto ds = dataSource();
  auto d = delegate();
  sec.rows = ds ? std::max(0L, ds->tableView_numberOfRowsInSection(self, s)) : 0;
  sec.heights.assign(static_cast<std::size_t>(sec.rows), rowHeight);
  if (d) {
    for (long r = 0; r < sec.rows; ++r) {
      double h = d->tableView_heightForRowAtIndexPath(self, NSIndexPath(s, r));
      if (h >= 0) sec.heights[static_cast<std::size_t>(r)] = h;
    }
  }
  if (rowsOnly) return;
  double header = d ? d->tableView_heightForHeaderInSection(self, s) : UITableViewAutomaticDimension;
  double footer = d ? d->tableView_heightForFooterInSection(self, s) : UITableViewAutomaticDimension;
  sec.header = header >= 0 ? header : automaticSectionHeight(s, Edge::Header);
  sec.footer = footer >= 0 ? footer : automaticSectionHeight(s, Edge::Footer);
}

double UITableView::automaticSectionHeight(long s, Edge edge) {
  double own = edge == Edge::Header ? sectionHeaderHeight : sectionFooterHeight;
  if (own >= 0) return own;
  if (style_ == UITableViewStyle::Grouped) return kGroupedSpacing;
  // A plain table gives room only to a header or footer that shows something. A view made to
  // find out is not kept: the section may never come on screen.
  return !sectionTitle(s, edge).empty() || delegateSectionView(s, edge) ? kPlainHeaderHeight : 0.0;
}

std::shared_ptr<UIView> UITableView::delegateSectionView(long s, Edge edge) {
  auto d = delegate();
  if (!d) return nullptr;
  return edge == Edge::Header ? d->tableView_viewForHeaderInSection(self(), s) : d->tableView_viewForFooterInSection(self(), s);
}

std::string UITableView::sectionTitle(long s, Edge edge) {
  auto ds = dataSource();
  if (!ds) return "";
  return edge == Edge::Header ? ds->tableView_titleForHeaderInSection(self(), s) : ds->tableView_titleForFooterInSection(self(), s);
}

std::shared_ptr<UIView> UITableView::makeSectionView(long s, Edge edge) {
  if (auto view = delegateSectionView(s, edge)) return view;
  std::string title = sectionTitle(s, edge);
  if (title.empty()) return nullptr;
  auto titled = headerFooters_.dequeue(kTitleViewIdentifier);
  if (!titled) titled = std::make_shared<UITableViewHeaderFooterView>(kTitleViewIdentifier);
  titled->setBackgroundColor(UIColor::colorWithWhite(0.94, 1));
  auto label = titled->textLabel();
  label->setText(title);
  label->setFont(UIFont::systemFontOfSize(style_ == UITableViewStyle::Grouped ? 13 : 15));
  return titled;
}

void UITableView::recycleSectionView(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  view->removeFromSuperview();
  if (auto reusable = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(view)) headerFooters_.enqueue(reusable);
}

void UITableView::recycleSectionViews(long section) {
  for (auto* views : {&headers_, &footers_}) {
    if (auto it = views->find(section); it != views->end()) {
      recycleSectionView(it->second);
      views->erase(it);
    }
  }
}

void UITableView::reloadData() {
  loading_ = true;
  needsReload_ = false;
  hideDeleteConfirmations();
  for (auto& [ip, cell] : visible_) enqueue(cell);
  visible_.clear();
  selected_.clear();
  pressed_.reset();
  reorder_ = {};
  for (auto* views : {&headers_, &footers_}) {
    for (const auto& [s, view] : *views) recycleSectionView(view);
    views->clear();
  }
  auto ds = dataSource();
  long count = ds ? std::max(0L, ds->numberOfSectionsInTableView(self())) : 0;
  sections_.assign(static_cast<std::size_t>(count), Section{});
  for (long s = 0; s < count; ++s) loadSection(s, sections_[static_cast<std::size_t>(s)]);
  computeGeometry();
  loading_ = false;
  setNeedsLayout();
}

void UITableView::computeGeometry() {
  double width = bounds().size.width;
  double y = 0;
  if (tableHeaderView_) {
    CGRect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(CGRectMake(0, 0, width, f.size.height));
    y += f.size.height;
  }
  for (auto& sec : sections_) {
    sec.top = y;
    y += sec.header;
    sec.tops.assign(static_cast<std::size_t>(sec.rows) + 1, 0);
    double ry = 0;
    for (long r = 0; r < sec.rows; ++r) {
      sec.tops[static_cast<std::size_t>(r)] = ry;
      ry += sec.heights[static_cast<std::size_t>(r)];
    }
    sec.tops[static_cast<std::size_t>(sec.rows)] = ry;
    y += ry + sec.footer;
  }
  if (tableFooterView_) {
    CGRect f = tableFooterView_->frame();
    tableFooterView_->setFrame(CGRectMake(0, y, width, f.size.height));
    y += f.size.height;
  }
  setContentSize({width, y});
}

// ---- Cells on screen.

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
  if (!cell) return;
  cell->removeFromSuperview();
  cell->setHighlighted(false, false);
  cell->setSelected(false, false);
  cell->hideDeleteConfirmation();
  cells_.enqueue(cell);
}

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

void UITableView::installCell(const NSIndexPath& ip) {
  auto self = this->self();
  auto ds = dataSource();
  if (!ds) return;
  auto cell = ds->tableView_cellForRowAtIndexPath(self, ip);
  if (!cell) {
    NSLog("UITableView: the data source returned no cell for row " + std::to_string(ip.row()) + " of section " +
          std::to_string(ip.section()) + "; an empty cell is shown");
    cell = std::make_shared<UITableViewCell>();
  }
  // A cell handed out twice (the same cell for two rows) moves to the later row.
  for (auto it = visible_.begin(); it != visible_.end(); ++it) {
    if (it->second == cell) {
      visible_.erase(it);
      break;
    }
  }
  cell->setTableView(self);
  visible_[ip] = cell;
  configureEditing(cell, ip);
  cell->setFrame(rectForRowAtIndexPath(ip));
  cell->setSelected(selected_.count(ip) > 0, false);
  // Cells go below the section headers and footers.
  std::size_t index = backgroundView_ ? 1 : 0;
  const auto& subs = subviews();
  while (index < subs.size() && std::dynamic_pointer_cast<UITableViewCell>(subs[index])) ++index;
  insertSubview(cell, index);
  cell->layoutIfNeeded();
  if (auto d = delegate()) d->tableView_willDisplayCell(self, cell, ip);
}

void UITableView::layoutCells() {
  // A data source that asks for the visible cells while making one gets those made so far.
  if (layingOut_) return;
  ensureLoaded();
  layingOut_ = true;
  CGRect b = bounds();
  double top = b.origin.y, bottom = b.origin.y + b.size.height;
  auto [firstSection, lastSection] = sectionsBetween(top, bottom);
  std::set<NSIndexPath> want;
  for (long s = firstSection; s < lastSection; ++s) {
    const Section& sec = sections_[static_cast<std::size_t>(s)];
    double first = sec.top + sec.header;
    if (sec.rows == 0 || first >= bottom || first + sec.tops.back() <= top) continue;
    // First row whose bottom is below the top edge.
    auto it = std::upper_bound(sec.tops.begin() + 1, sec.tops.end(), top - first);
    for (long r = static_cast<long>(it - sec.tops.begin()) - 1; r < sec.rows; ++r) {
      double y = first + sec.tops[static_cast<std::size_t>(r)];
      if (y >= bottom) break;
      if (sec.heights[static_cast<std::size_t>(r)] <= 0) continue;
      want.insert(NSIndexPath(s, r));
    }
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!want.count(it->first) && !(reorder_.active && it->second == reorder_.cell)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& ip : want) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) {
      installCell(ip);
    } else if (!(reorder_.active && it->second == reorder_.cell)) {
      CGRect r = rectForRowAtIndexPath(ip);
      if (it->second->frame() != r) it->second->setFrame(r);
    }
  }
  layoutSectionViews(Edge::Header, firstSection, lastSection, top, bottom);
  layoutSectionViews(Edge::Footer, firstSection, lastSection, top, bottom);
  layingOut_ = false;
}

std::pair<long, long> UITableView::sectionsBetween(double top, double bottom) const {
  auto after = std::upper_bound(sections_.begin(), sections_.end(), top,
                                [](double y, const Section& sec) { return y < sec.top; });
  auto first = std::max(0L, static_cast<long>(after - sections_.begin()) - 1);
  // Empty sections that start exactly at the top edge count too.
  while (first > 0 && sections_[static_cast<std::size_t>(first - 1)].top >= top) --first;
  auto last = first;
  while (last < static_cast<long>(sections_.size()) && sections_[static_cast<std::size_t>(last)].top < bottom) ++last;
  return {first, last};
}

void UITableView::layoutSectionViews(Edge edge, long first, long last, double top, double bottom) {
  auto& views = edge == Edge::Header ? headers_ : footers_;
  std::map<long, CGRect> want;
  for (long s = first; s < last; ++s) {
    CGRect r = edge == Edge::Header ? rectForHeaderInSection(s) : rectForFooterInSection(s);
    double y = r.origin.y, h = r.size.height;
    if (y < bottom && (y + h > top || (h == 0 && y >= top))) want[s] = r;
  }
  for (auto it = views.begin(); it != views.end();) {
    if (want.count(it->first)) {
      ++it;
      continue;
    }
    recycleSectionView(it->second);
    it = views.erase(it);
  }
  for (const auto& [s, r] : want) {
    auto it = views.find(s);
    if (it == views.end()) {
      auto view = makeSectionView(s, edge);
      views[s] = view;
      if (!view) continue;
      view->setFrame(r);
      addSubview(view);
    } else if (it->second && it->second->frame() != r) {
      it->second->setFrame(r);
    }
  }
}

void UITableView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  ensureLoaded();
  double width = bounds().size.width;
  if (!sections_.empty() || tableHeaderView_ || tableFooterView_) {
    if (contentSize().width != width) computeGeometry();
  }
  if (backgroundView_) backgroundView_->setFrame(bounds());
  layoutCells();
}

void UITableView::contentOffsetDidChange() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (!needsReload_) layoutCells();
}

// ---- Queries.

bool UITableView::validIndexPath(const NSIndexPath& ip) const {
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
  return CGRectMake(0, sec.top + sec.header + sec.tops.back(), bounds().size.width, sec.footer);
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) {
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
  if (p.x < 0 || p.x >= bounds().size.width) return std::nullopt;
  auto [first, last] = sectionsBetween(p.y, p.y + 1);
  for (auto s = static_cast<std::size_t>(first); s < static_cast<std::size_t>(last); ++s) {
    const Section& sec = sections_[s];
    double y = p.y - sec.top - sec.header;
    if (sec.rows == 0 || y < 0 || y >= sec.tops.back()) continue;
    auto it = std::upper_bound(sec.tops.begin(), sec.tops.end(), y);
    return NSIndexPath(static_cast<long>(s), static_cast<long>(it - sec.tops.begin()) - 1);
  }
  return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const {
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
    case UITableViewScrollPosition::None:
      if (r.origin.y < o.y) o.y = r.origin.y;
      else if (CGRectGetMaxY(r) > o.y + h) o.y = CGRectGetMaxY(r) - h;
      break;
  }
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  o.y = std::clamp(o.y, lo.y, hi.y);
  setContentOffset(o, animated);
}

// ---- Selection.

void UITableView::selectRowAtIndexPath(const NSIndexPath& ip, bool animated, UITableViewScrollPosition position) {
  ensureLoaded();
  if (!validIndexPath(ip)) return;
  if (!allowsMultipleSelection) {
    for (const auto& old : std::set<NSIndexPath>(selected_))
      if (old != ip) deselectRowAtIndexPath(old, animated);
  }
  selected_.insert(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& ip, bool animated) {
  selected_.erase(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false, animated);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const {
  return {selected_.begin(), selected_.end()};
}

// ---- Touches on rows: a tap selects.

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  pressed_.reset();
  pressDismissed_ = false;
  if (touches.empty()) return;
  if (anyDeleteConfirmation()) {
    hideDeleteConfirmations();
    pressDismissed_ = true;
    return;
  }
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
  if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) > kTapSlop) {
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
  if (!validIndexPath(ip)) return;
  auto self = this->self();
  auto d = delegate();
  if (allowsMultipleSelection && selected_.count(ip)) {
    deselectRowAtIndexPath(ip, false);
    if (d) d->tableView_didDeselectRowAtIndexPath(self, ip);
    return;
  }
  if (!allowsMultipleSelection) {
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

// ---- Editing.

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
      reorder_ = {true, *ip, cell, p.y, cell->frame().origin.y};
      bringSubviewToFront(cell);
      break;
    }
    case UITouchPhase::Moved: {
      if (!reorder_.active || reorder_.cell != cell) return;
      const Section& sec = sections_[static_cast<std::size_t>(reorder_.from.section())];
      double first = sec.top + sec.header;
      double h = cell->frame().size.height;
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
      // The row lands after every other row whose middle it reached (a row held at the very
      // bottom has its middle exactly on the last row's).
      long to = 0;
      for (long r = 0; r < sec.rows; ++r) {
        if (r == from.row()) continue;
        auto i = static_cast<std::size_t>(r);
        if (first + sec.tops[i] + sec.heights[i] / 2 <= mid) ++to;
      }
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
    case UITouchPhase::Cancelled:
    case UITouchPhase::Stationary:
      if (phase == UITouchPhase::Cancelled && reorder_.active) {
        reorder_ = {};
        layoutCells();
      }
      break;
  }
}

// ---- Updates.

void UITableView::remap(const RowMap& map, const std::set<long>& requery) {
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> cells;
  std::set<NSIndexPath> selected;
  std::set<std::shared_ptr<UITableViewCell>> kept;
  std::vector<Section> old = sections_;
  for (std::size_t s = 0; s < map.size(); ++s) {
    Section& sec = sections_[s];
    bool ask = requery.count(static_cast<long>(s)) > 0;
    sec.rows = static_cast<long>(map[s].size());
    if (!ask) sec.heights.assign(map[s].size(), rowHeight);
    for (std::size_t r = 0; r < map[s].size(); ++r) {
      const auto& from = map[s][r];
      if (!from) continue;
      NSIndexPath now(static_cast<long>(s), static_cast<long>(r));
      if (!ask) sec.heights[r] = old[static_cast<std::size_t>(from->section())].heights[static_cast<std::size_t>(from->row())];
      if (auto it = visible_.find(*from); it != visible_.end()) {
        cells[now] = it->second;
        kept.insert(it->second);
      }
      if (selected_.count(*from)) selected.insert(now);
    }
    if (ask) loadSection(static_cast<long>(s), sec, true);
  }
  for (const auto& [ip, cell] : visible_)
    if (!kept.count(cell)) enqueue(cell);
  visible_ = std::move(cells);
  selected_ = std::move(selected);
  computeGeometry();
  for (const auto& [ip, cell] : visible_) configureEditing(cell, ip);
  layoutCells();
}

void UITableView::applyUpdates(const std::vector<NSIndexPath>& deletes, const std::vector<NSIndexPath>& inserts) {
  ensureLoaded();
  auto self = this->self();
  auto ds = dataSource();
  std::string error;
  long sectionCount = ds ? ds->numberOfSectionsInTableView(self) : 0;
  if (sectionCount != static_cast<long>(sections_.size())) {
    error = "Invalid update: invalid number of sections. The number of sections after the update (" +
            std::to_string(sectionCount) + ") must be equal to the number before the update (" +
            std::to_string(sections_.size()) + ").";
  }
  RowMap map(sections_.size());
  std::set<long> touched;
  for (std::size_t s = 0; error.empty() && s < sections_.size(); ++s) {
    long before = sections_[s].rows;
    std::set<long> del, ins;
    for (const auto& ip : deletes)
      if (ip.section() == static_cast<long>(s)) del.insert(ip.row());
    for (const auto& ip : inserts)
      if (ip.section() == static_cast<long>(s)) ins.insert(ip.row());
    long now = ds->tableView_numberOfRowsInSection(self, static_cast<long>(s));
    long expected = before - static_cast<long>(del.size()) + static_cast<long>(ins.size());
    bool outOfRange = (!del.empty() && (*del.begin() < 0 || *del.rbegin() >= before)) ||
                      (!ins.empty() && (*ins.begin() < 0 || *ins.rbegin() >= now));
    if (now != expected || outOfRange) {
      error = outOfRange ? "Invalid update: a row to delete or insert in section " + std::to_string(s) + " does not exist."
                         : describeRows(static_cast<long>(s), now, before, static_cast<long>(ins.size()),
                                        static_cast<long>(del.size()));
      break;
    }
    if (!del.empty() || !ins.empty()) touched.insert(static_cast<long>(s));
    for (long r = 0; r < before; ++r)
      if (!del.count(r)) map[s].push_back(NSIndexPath(static_cast<long>(s), r));
    for (long r : ins) map[s].insert(map[s].begin() + r, std::nullopt);
  }
  for (const auto& ip : deletes) {
    if (error.empty() && (ip.section() < 0 || ip.section() >= static_cast<long>(sections_.size())))
      error = "Invalid update: a row to delete is in a section that does not exist.";
  }
  for (const auto& ip : inserts) {
    if (error.empty() && (ip.section() < 0 || ip.section() >= static_cast<long>(sections_.size())))
      error = "Invalid update: a row to insert is in a section that does not exist.";
  }
  lastUpdateError_ = error;
  if (!error.empty()) {
    // The table follows the data source rather than keeping rows that no longer exist.
    NSLog("UITableView: " + error + " The table reloads all its data instead.");
    reloadData();
    layoutCells();
    return;
  }
  hideDeleteConfirmations();
  remap(map, touched);
}

void UITableView::beginUpdates() {
  ensureLoaded();
  ++updateDepth_;
}

void UITableView::endUpdates() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  auto deletes = std::move(pendingDeletes_);
  auto inserts = std::move(pendingInserts_);
  pendingDeletes_.clear();
  pendingInserts_.clear();
  applyUpdates(deletes, inserts);
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation) {
  (void)animation;
  if (updateDepth_ > 0) {
    pendingDeletes_.insert(pendingDeletes_.end(), paths.begin(), paths.end());
    return;
  }
  applyUpdates(paths, {});
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation) {
  (void)animation;
  if (updateDepth_ > 0) {
    pendingInserts_.insert(pendingInserts_.end(), paths.begin(), paths.end());
    return;
  }
  applyUpdates({}, paths);
}

void UITableView::moveRowAtIndexPath(const NSIndexPath& from, const NSIndexPath& to) {
  ensureLoaded();
  if (!validIndexPath(from) || to.section() < 0 || to.section() >= static_cast<long>(sections_.size())) {
    NSLog("UITableView: moveRowAtIndexPath with a row that does not exist");
    return;
  }
  RowMap map(sections_.size());
  for (std::size_t s = 0; s < sections_.size(); ++s)
    for (long r = 0; r < sections_[s].rows; ++r) map[s].push_back(NSIndexPath(static_cast<long>(s), r));
  auto& src = map[static_cast<std::size_t>(from.section())];
  src.erase(src.begin() + from.row());
  auto& dst = map[static_cast<std::size_t>(to.section())];
  long at = std::clamp(to.row(), 0L, static_cast<long>(dst.size()));
  dst.insert(dst.begin() + at, from);
  remap(map, {});
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation) {
  (void)animation;
  ensureLoaded();
  auto self = this->self();
  auto d = delegate();
  for (const auto& ip : paths) {
    if (!validIndexPath(ip)) {
      NSLog("UITableView: reloadRowsAtIndexPaths with a row that does not exist");
      continue;
    }
    if (d) {
      double h = d->tableView_heightForRowAtIndexPath(self, ip);
      sections_[static_cast<std::size_t>(ip.section())].heights[static_cast<std::size_t>(ip.row())] = h >= 0 ? h : rowHeight;
    }
    if (auto it = visible_.find(ip); it != visible_.end()) {
      enqueue(it->second);
      visible_.erase(it);
    }
  }
  computeGeometry();
  layoutCells();
}

void UITableView::reloadSections(const std::vector<long>& sections, UITableViewRowAnimation animation) {
  (void)animation;
  ensureLoaded();
  for (long s : sections) {
    if (s < 0 || s >= static_cast<long>(sections_.size())) continue;
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (it->first.section() == s) {
        enqueue(it->second);
        it = visible_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(selected_, [s](const NSIndexPath& ip) { return ip.section() == s; });
    recycleSectionViews(s);
    loadSection(s, sections_[static_cast<std::size_t>(s)]);
  }
  computeGeometry();
  layoutCells();
}

// ---- Cells by identifier.

void UITableView::registerNib(const std::shared_ptr<UINib>& nib, const std::string& identifier) {
  cells_.registerNib(nib, identifier);
}

void UITableView::registerClass(CellFactory factory, const std::string& identifier) {
  cells_.registerFactory(std::move(factory), identifier);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto cell = cells_.dequeue(identifier);
  if (!cell && cells_.isRegistered(identifier))
    NSLog("UITableView: the nib or class registered for \"" + identifier + "\" made no cell");
  return cell;
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                                const NSIndexPath& indexPath) {
  (void)indexPath;
  auto cell = dequeueReusableCellWithIdentifier(identifier);
  if (!cell) NSLog("UITableView: unable to dequeue a cell with identifier \"" + identifier + "\": register a nib or a class for it");
  return cell;
}

void UITableView::registerClassForHeaderFooterView(HeaderFooterFactory factory, const std::string& identifier) {
  headerFooters_.registerFactory(std::move(factory), identifier);
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
  return headerFooters_.dequeue(identifier);
}
