/*
 * Shows data-source items as cells placed by a layout object. ensureLoaded reads the item counts
 * lazily after a reload. prepareIfNeeded prepares the layout for the current size. layoutItems
 * asks the layout what lies in the visible rect, sends cells that left to the reuse queue, and
 * asks the data source for cells of newly visible items. visible_ maps index paths to cells, while
 * selected_ keeps the selection apart from cells, so it survives reuse. A touch highlights the
 * item under it and selects it on touch-up unless the finger moves too far.
 */
#include "uikit/UICollectionView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "uikit/UIColor.h"
#include "uikit/UIStoryboard.h"

namespace {
// A touch may move this many points from where it began and still count as a tap; beyond it,
// touchesMoved cancels the press.
constexpr double kTapSlop = 10;
}

UICollectionView::UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame), layout_(std::move(layout)) {
  setBackgroundColor(UIColor::blackColor());
}

UICollectionView::~UICollectionView() = default;

void UICollectionView::didCreate() {
  if (layout_) layout_->setCollectionView(self());
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& ds) {
  dataSource_ = ds;
  needsReload_ = true;
  setNeedsLayout();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d) {
  cvDelegate_ = d;
  UIScrollView::setDelegate(d);
  // Invalidated so that the next pass prepares the layout again with the new delegate in place.
  if (layout_) layout_->setValid(false);
  setNeedsLayout();
}

std::shared_ptr<UICollectionViewDelegateFlowLayout> UICollectionView::flowDelegate() const {
  return std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(cvDelegate_.lock());
}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool animated) {
  (void)animated;
  layout_ = std::move(layout);
  if (layout_) {
    layout_->setCollectionView(self());
    layout_->setValid(false);
  }
  setNeedsLayout();
  // Places the cells at once instead of waiting for the next layout pass.
  layoutItems();
}

void UICollectionView::setBackgroundView(std::shared_ptr<UIView> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 keeps the background behind every cell.
    insertSubview(backgroundView_, 0);
  }
}

// ---- Cells by identifier.

void UICollectionView::registerNib(const std::shared_ptr<UINib>& nib, const std::string& identifier) {
  cells_.registerNib(nib, identifier);
}

void UICollectionView::registerClass(CellFactory factory, const std::string& identifier) {
  cells_.registerFactory(std::move(factory), identifier);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                             const NSIndexPath& indexPath) {
  // After a reload an item gets back the cell that showed it, so that a touch that began on a
  // cell's button ends on the same item.
  std::shared_ptr<UICollectionViewCell> cell;
  // reloaded_ holds the cells shown before reloadData, held weakly. take returns that exact cell
  // only if it still waits under this identifier.
  if (auto it = reloaded_.find(indexPath); it != reloaded_.end()) cell = cells_.take(identifier, it->second.lock());
  // Otherwise any waiting cell, or a new one from the registration; a null result is logged and
  // returned.
  if (!cell) cell = cells_.dequeue(identifier);
  if (!cell) {
    NSLog("UICollectionView: could not dequeue a cell with identifier \"" + identifier +
          "\": register a nib or a class that makes one");
  }
  return cell;
}

// ---- Loading and layout.

void UICollectionView::ensureLoaded() {
  // loading_ stops re-entry from data-source calls made during the load.
  if (!needsReload_ || loading_) return;
  loading_ = true;
  needsReload_ = false;
  auto self = this->self();
  auto ds = dataSource();
  // Negative counts from the data source count as zero; with no data source there are no sections.
  long sections = ds ? std::max(0L, ds->numberOfSectionsInCollectionView(self)) : 0;
  counts_.assign(static_cast<std::size_t>(sections), 0);
  for (long s = 0; s < sections; ++s)
    counts_[static_cast<std::size_t>(s)] = std::max(0L, ds->collectionView_numberOfItemsInSection(self, s));
  // Invalidated so the layout prepares again against the new counts.
  if (layout_) layout_->setValid(false);
  loading_ = false;
}

void UICollectionView::reloadData() {
  for (auto& [ip, cell] : visible_) {
    // The first cell recorded for a path is kept until a layout pass clears the map, so repeated
    // reloads keep the cell that was first shown.
    if (!reloaded_.count(ip)) reloaded_[ip] = cell;
    enqueue(cell);
  }
  visible_.clear();
  // Selection and any pressed item are dropped, since the index paths may now name other items.
  selected_.clear();
  pressed_.reset();
  needsReload_ = true;
  setNeedsLayout();
}

void UICollectionView::enqueue(const std::shared_ptr<UICollectionViewCell>& cell) {
  if (!cell) return;
  cell->removeFromSuperview();
  // Cleared so that a reused cell starts neither highlighted nor selected; the queue drops cells
  // that have no reuse identifier.
  cell->setHighlighted(false);
  cell->setSelected(false);
  cells_.enqueue(cell);
}

bool UICollectionView::validIndexPath(const NSIndexPath& ip) const {
  // Checked against the counts loaded last, not against the data source.
  return ip.section() >= 0 && ip.section() < static_cast<long>(counts_.size()) && ip.item() >= 0 &&
         ip.item() < counts_[static_cast<std::size_t>(ip.section())];
}

long UICollectionView::numberOfSections() {
  ensureLoaded();
  return static_cast<long>(counts_.size());
}

long UICollectionView::numberOfItemsInSection(long section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
  return counts_[static_cast<std::size_t>(section)];
}

void UICollectionView::prepareIfNeeded() {
  ensureLoaded();
  if (!layout_) return;
  if (!layout_->collectionView()) layout_->setCollectionView(self());
  // A layout prepared for another size is stale.
  if (layout_->isValid() && preparedSize_ == bounds().size) return;
  preparedSize_ = bounds().size;
  layout_->setValid(true);
  layout_->prepareLayout();
  setContentSize(layout_->collectionViewContentSize());
  // Fewer items (or a larger view) can leave the offset past the end of the content: it comes
  // back to the nearest place the layout lets it rest, unless a finger or a fling moves it.
  if (isDragging() || isDecelerating()) return;
  const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  auto clamp = [&](CGPoint p) { return CGPoint{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)}; };
  const CGPoint now = contentOffset();
  const CGPoint inside = clamp(now);
  if (inside.x == now.x && inside.y == now.y) return;
  // The layout picks a resting place near the clamped offset, with zero velocity; the result is
  // clamped again because that place may lie outside the range.
  setContentOffset(clamp(layout_->targetContentOffsetForProposedContentOffset(inside, {0, 0})));
}

void UICollectionView::layoutItems() {
  // layingOut_ blocks re-entry while a pass runs, since steps below can lead back here, such as
  // the offset change in prepareIfNeeded or the data source's cell call.
  if (layingOut_ || !layout_) return;
  layingOut_ = true;
  prepareIfNeeded();
  auto self = this->self();
  CGRect visibleRect = bounds();
  std::map<NSIndexPath, std::shared_ptr<UICollectionViewLayoutAttributes>> want;
  for (auto& a : layout_->layoutAttributesForElementsInRect(visibleRect)) {
    // Only valid, unhidden attributes that really meet the visible rect are kept; the map orders
    // them by index path.
    if (a && validIndexPath(a->indexPath) && !a->hidden && CGRectIntersectsRect(a->frame, visibleRect))
      want[a->indexPath] = a;
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!want.count(it->first)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  auto ds = dataSource();
  bool zOrdered = false;
  for (const auto& [ip, attrs] : want) {
    auto it = visible_.find(ip);
    std::shared_ptr<UICollectionViewCell> cell;
    if (it != visible_.end()) {
      cell = it->second;
    } else {
      // With no data source no new cell can be made, and the loop stops here.
      if (!ds) break;
      cell = ds->collectionView_cellForItemAtIndexPath(self, ip);
      if (!cell) {
        NSLog("UICollectionView: the data source returned no cell for item " + std::to_string(ip.item()) +
              " of section " + std::to_string(ip.section()));
        continue;
      }
      // The data source may return a cell that is still shown under another path; its old entry is
      // removed so that one cell never sits under two paths.
      for (auto v = visible_.begin(); v != visible_.end(); ++v) {
        if (v->second == cell) {
          visible_.erase(v);
          break;
        }
      }
      visible_[ip] = cell;
      addSubview(cell);
      // A cell's selected look comes from selected_, not from the cell's own earlier state.
      cell->setSelected(selected_.count(ip) > 0);
    }
    cell->applyLayoutAttributes(*attrs);
    cell->layoutIfNeeded();
    if (attrs->zIndex != 0) zOrdered = true;
  }
  // reloaded_ survives until a pass runs with the reload done, so items in that pass can get their
  // old cells back.
  if (!needsReload_) reloaded_.clear();
  if (zOrdered) {
    std::vector<std::pair<int, std::shared_ptr<UICollectionViewCell>>> order;
    for (const auto& [ip, attrs] : want)
      if (auto it = visible_.find(ip); it != visible_.end()) order.emplace_back(attrs->zIndex, it->second);
    // A stable sort by zIndex, then bringing each cell to the front in turn, leaves the highest
    // zIndex on top; equal values keep index-path order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [z, cell] : order) bringSubviewToFront(cell);
  }
  layingOut_ = false;
}

void UICollectionView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  if (backgroundView_) backgroundView_->setFrame(bounds());
  // The layout decides whether a bounds change needs it prepared again.
  if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layout_->setValid(false);
  layoutItems();
}

void UICollectionView::contentOffsetDidChange() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layout_->setValid(false);
  layoutItems();
}

CGPoint UICollectionView::targetContentOffsetForDrag(CGPoint proposed, CGPoint velocity) {
  return layout_ ? layout_->targetContentOffsetForProposedContentOffset(proposed, velocity) : proposed;
}

// ---- Queries.

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
  // Each query lays out first, so the answer matches the current bounds and data.
  layoutItems();
  std::vector<std::shared_ptr<UICollectionViewCell>> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() {
  layoutItems();
  std::vector<NSIndexPath> out;
  for (const auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& ip) {
  layoutItems();
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const {
  // Reads visible_ as it stands, without a layout pass.
  for (const auto& [ip, c] : visible_)
    if (c == cell) return ip;
  return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint p) {
  prepareIfNeeded();
  if (!layout_) return std::nullopt;
  // The front-most item under the point (cells may overlap under a custom layout).
  for (auto it = subviews().rbegin(); it != subviews().rend(); ++it) {
    auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(*it);
    if (!cell || cell->isHidden()) continue;
    // The point is converted into the cell's own coordinates before the test.
    if (cell->pointInside(cell->convertPointFromView(p, self()), nullptr)) {
      if (auto ip = indexPathForCell(cell)) return ip;
    }
  }
  // Falls back to the layout for a point on an item that has no cell shown.
  for (auto& a : layout_->layoutAttributesForElementsInRect(CGRectMake(p.x, p.y, 1, 1)))
    if (a && validIndexPath(a->indexPath) && CGRectContainsPoint(a->frame, p)) return a->indexPath;
  return std::nullopt;
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) {
  prepareIfNeeded();
  return layout_ ? layout_->layoutAttributesForItemAtIndexPath(ip) : nullptr;
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& ip, UICollectionViewScrollPosition position, bool animated) {
  auto a = layoutAttributesForItemAtIndexPath(ip);
  if (!a) {
    NSLog("UICollectionView: scrollToItemAtIndexPath with an item that does not exist");
    return;
  }
  CGRect f = a->frame;
  CGSize b = bounds().size;
  CGPoint o = contentOffset();
  // Example: an item at y 300 with height 100, in bounds 400 high. Top gives 300,
  // CenteredVertically gives 350 - 200 = 150, Bottom gives 400 - 400 = 0.
  if (position & UICollectionViewScrollPositionTop) o.y = f.origin.y;
  if (position & UICollectionViewScrollPositionCenteredVertically) o.y = CGRectGetMidY(f) - b.height / 2;
  if (position & UICollectionViewScrollPositionBottom) o.y = CGRectGetMaxY(f) - b.height;
  if (position & UICollectionViewScrollPositionLeft) o.x = f.origin.x;
  if (position & UICollectionViewScrollPositionCenteredHorizontally) o.x = CGRectGetMidX(f) - b.width / 2;
  if (position & UICollectionViewScrollPositionRight) o.x = CGRectGetMaxX(f) - b.width;
  // With no position, the view just scrolls enough to show the item.
  if (position == UICollectionViewScrollPositionNone) {
    scrollRectToVisible(f, animated);
    return;
  }
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  // Clamped so the item cannot pull the offset past the content's ends.
  setContentOffset({std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)}, animated);
}

// ---- Selection.

void UICollectionView::selectItemAtIndexPath(const std::optional<NSIndexPath>& ip, bool animated,
                                             UICollectionViewScrollPosition position) {
  ensureLoaded();
  if (!allowsMultipleSelection || !ip) {
    // Iterates over a copy because deselecting erases from selected_.
    for (const auto& old : std::set<NSIndexPath>(selected_))
      if (!ip || old != *ip) deselectItemAtIndexPath(old, animated);
  }
  // A null or invalid path only clears the selection.
  if (!ip || !validIndexPath(*ip)) return;
  selected_.insert(*ip);
  if (auto it = visible_.find(*ip); it != visible_.end()) it->second->setSelected(true);
  if (position != UICollectionViewScrollPositionNone) scrollToItemAtIndexPath(*ip, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& ip, bool animated) {
  (void)animated;
  selected_.erase(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(false);
}

void UICollectionView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  pressed_.reset();
  if (touches.empty() || !allowsSelection) return;
  // Only the first touch is tracked.
  pressPoint_ = touches.front()->locationInView(self());
  pressed_ = indexPathForItemAtPoint(pressPoint_);
  if (pressed_) {
    if (auto it = visible_.find(*pressed_); it != visible_.end()) it->second->setHighlighted(true);
  }
}

void UICollectionView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (!pressed_ || touches.empty()) return;
  CGPoint p = touches.front()->locationInView(self());
  if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) > kTapSlop) touchesCancelled(touches, event);
}

void UICollectionView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  if (!pressed_) return;
  NSIndexPath ip = *pressed_;
  pressed_.reset();
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setHighlighted(false);
  // Data reloaded since the touch began may have removed the item.
  if (!validIndexPath(ip)) return;
  auto self = this->self();
  auto d = delegate();
  // With multiple selection, tapping a selected item deselects it without asking shouldSelect.
  if (allowsMultipleSelection && selected_.count(ip)) {
    deselectItemAtIndexPath(ip, false);
    if (d) d->collectionView_didDeselectItemAtIndexPath(self, ip);
    return;
  }
  // A veto leaves the selection as it was.
  if (d && !d->collectionView_shouldSelectItemAtIndexPath(self, ip)) return;
  if (!allowsMultipleSelection) {
    for (const auto& old : std::set<NSIndexPath>(selected_)) {
      if (old == ip) continue;
      deselectItemAtIndexPath(old, false);
      if (d) d->collectionView_didDeselectItemAtIndexPath(self, old);
    }
  }
  selected_.insert(ip);
  if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(true);
  if (d) d->collectionView_didSelectItemAtIndexPath(self, ip);
}

void UICollectionView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  // Removes the highlight from the pressed item, if its cell is still shown.
  if (pressed_) {
    if (auto it = visible_.find(*pressed_); it != visible_.end()) it->second->setHighlighted(false);
  }
  pressed_.reset();
}
