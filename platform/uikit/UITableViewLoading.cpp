// UITableView, loading: the sections' counts and heights, and the cells and section headers and
// footers on screen, made and reused through the table's queues.
#include "uikit/UITableView.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "foundation/Log.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITableViewHeaderFooterView.h"

namespace {

// Height of a plain table's header or footer that shows either a title or a delegate view.
constexpr double kPlainHeaderHeight = 22;
// Sections placed by restack, summed over every table and read through sectionsStacked.
unsigned long long gSectionsStacked = 0;
constexpr double kGroupedSpacing = 18;
// The table's own views for section titles wait under this identifier.
const char* const kTitleViewIdentifier = "UITableView.sectionTitle";

}  // namespace

// ---- Loading.

void UITableView::ensureLoaded() {
  // loading_ keeps a call made during reloadData from starting another reload.
  if (needsReload_ && !loading_) reloadData();
}

void UITableView::loadSection(long s, Section& sec, bool rowsOnly) {
  auto self = this->self();
  auto ds = dataSource();
  auto d = delegate();
  // A negative row count is taken as zero.
  sec.rows = ds ? std::max(0L, ds->tableView_numberOfRowsInSection(self, s)) : 0;
  // With an estimate, every row starts at it and is marked to be measured when it comes on screen.
  // Without one, each row's height is asked now and a negative answer keeps rowHeight: with
  // rowHeight 44, answers of 60 and -1 give 60 and 44.
  const bool estimate = estimatedRowHeight > 0;
  sec.heights.assign(static_cast<std::size_t>(sec.rows), estimate ? estimatedRowHeight : rowHeight);
  // An empty list means no row in this section waits to be measured.
  sec.estimated.assign(estimate ? static_cast<std::size_t>(sec.rows) : 0, true);
  if (d && !estimate) {
    for (long r = 0; r < sec.rows; ++r) {
      double h = d->tableView_heightForRowAtIndexPath(self, NSIndexPath(s, r));
      if (h >= 0) sec.heights[static_cast<std::size_t>(r)] = h;
    }
  }
  // rowsOnly leaves sec.header and sec.footer as they are.
  if (rowsOnly) return;
  double header = d ? d->tableView_heightForHeaderInSection(self, s) : UITableViewAutomaticDimension;
  double footer = d ? d->tableView_heightForFooterInSection(self, s) : UITableViewAutomaticDimension;
  sec.header = header >= 0 ? header : automaticSectionHeight(s, Edge::Header);
  sec.footer = footer >= 0 ? footer : automaticSectionHeight(s, Edge::Footer);
}

// The table's own sectionHeaderHeight or sectionFooterHeight wins when it is not negative.
// Otherwise a grouped table gives 18, and a plain one gives 22 or 0.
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

// A delegate view wins over a title; with neither, the section has no view. A title view comes
// from the queue under its fixed identifier or is made new. Its colour, text and font are set
// every time, because a queued view still holds another section's title.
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

// Only UITableViewHeaderFooterView instances go back to the queue; any other delegate view is just
// removed.
void UITableView::recycleSectionView(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  view->removeFromSuperview();
  if (auto reusable = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(view)) headerFooters_.enqueue(reusable);
}

// Recycles one section's header and footer and forgets them.
void UITableView::recycleSectionViews(long section) {
  for (auto* views : {&headers_, &footers_}) {
    if (auto it = views->find(section); it != views->end()) {
      recycleSectionView(it->second);
      views->erase(it);
    }
  }
}

// needsReload_ is cleared at once, so an ensureLoaded from a data-source callback does no second
// reload. Every visible cell goes back to the queue. Selection, the pressed row, any drag and the
// section views are dropped before the sections are counted and loaded again. The cells themselves
// wait for the next layout.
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

// Each section's tops hold one entry per row plus the section's total: heights 44, 60, 44 give
// tops 0, 44, 104, 148.
void UITableView::computeGeometry() {
  for (auto& sec : sections_) {
    sec.tops.assign(static_cast<std::size_t>(sec.rows) + 1, 0);
    double ry = 0;
    for (long r = 0; r < sec.rows; ++r) {
      sec.tops[static_cast<std::size_t>(r)] = ry;
      ry += sec.heights[static_cast<std::size_t>(r)];
    }
    sec.tops[static_cast<std::size_t>(sec.rows)] = ry;
  }
  restack(0);
}

// Places the sections from `from` on, starting below the previous section. A `from` of 0 or out of
// range starts at the top, below the table header view, which is placed at full width. Example: a
// 50-point header view, then a section with header 22, rows totalling 148 and no footer, puts
// section 0 at 50 and section 1 at 220. The content height ends after the table footer view.
void UITableView::restack(std::size_t from) {
  double width = bounds().size.width;
  double y = 0;
  if (from > 0 && from <= sections_.size()) {
    const Section& prev = sections_[from - 1];
    y = prev.top + prev.header;
    y += prev.tops.back() + prev.footer;
  } else {
    from = 0;
    if (tableHeaderView_) {
      CGRect f = tableHeaderView_->frame();
      tableHeaderView_->setFrame(CGRectMake(0, 0, width, f.size.height));
      y += f.size.height;
    }
  }
  gSectionsStacked += sections_.size() - from;
  for (std::size_t s = from; s < sections_.size(); ++s) {
    Section& sec = sections_[s];
    sec.top = y;
    y += sec.header;
    y += sec.tops.back() + sec.footer;
  }
  if (tableFooterView_) {
    CGRect f = tableFooterView_->frame();
    tableFooterView_->setFrame(CGRectMake(0, y, width, f.size.height));
    y += f.size.height;
  }
  setContentSize({width, y});
}

unsigned long long UITableView::sectionsStacked() { return gSectionsStacked; }

// Only the sections after this one move; the row's own section already has its tops updated in
// measureRowInSection.
bool UITableView::measureRow(const NSIndexPath& ip) {
  if (!measureRowInSection(ip)) return false;
  restack(static_cast<std::size_t>(ip.section()) + 1);
  return true;
}

// True only when the row was at its estimate and its measured height differs. The row is marked
// measured before the delegate is asked, so a layout run from inside that call does not measure it
// twice. A negative answer gives rowHeight.
bool UITableView::measureRowInSection(const NSIndexPath& ip) {
  if (!validIndexPath(ip)) return false;
  const auto s = static_cast<std::size_t>(ip.section());
  const auto r = static_cast<std::size_t>(ip.row());
  if (sections_[s].estimated.empty() || !sections_[s].estimated[r]) return false;
  sections_[s].estimated[r] = false;
  auto d = delegate();
  double h = d ? d->tableView_heightForRowAtIndexPath(self(), ip) : -1;
  // The delegate may have reloaded the table meanwhile.
  if (!validIndexPath(ip) || sections_[s].estimated.empty() || sections_[s].estimated[r]) return false;
  Section& sec = sections_[s];
  if (h < 0) h = rowHeight;
  if (h == sec.heights[r]) return false;
  sec.heights[r] = h;
  // The tops after the row shift: tops 0, 44, 88, 132 with row 1 measured at 60 become 0, 44, 104,
  // 148.
  for (std::size_t i = r; i < static_cast<std::size_t>(sec.rows); ++i) sec.tops[i + 1] = sec.tops[i] + sec.heights[i];
  return true;
}

// ---- Cells on screen.

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
  // The cell is cleared of highlight, selection and confirmation before it waits, so a dequeued
  // cell comes out plain.
  if (!cell) return;
  cell->removeFromSuperview();
  cell->setHighlighted(false, false);
  cell->setSelected(false, false);
  cell->hideDeleteConfirmation();
  cells_.enqueue(cell);
}

void UITableView::installCell(const NSIndexPath& ip) {
  auto self = this->self();
  auto ds = dataSource();
  if (!ds) return;
  auto cell = ds->tableView_cellForRowAtIndexPath(self, ip);
  // A null cell is logged and replaced by an empty one, so the row still has a cell.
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
  // The index skips the background view, taken to sit first, and then the run of cells after it.
  // The new cell therefore lands below the headers and footers that addSubview puts on top.
  const auto& subs = subviews();
  while (index < subs.size() && std::dynamic_pointer_cast<UITableViewCell>(subs[index])) ++index;
  insertSubview(cell, index);
  // The cell is laid out before the delegate sees it in willDisplayCell.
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
  long firstSection = 0, lastSection = 0;
  std::set<NSIndexPath> want;
  // Rows at the estimate are measured as they come on screen; a new height moves the rows after
  // it, so the rows on screen are found again until all of them are measured. The sections
  // after the first that changed are placed again once a pass, not once a row.
  for (bool measured = true; measured;) {
    std::tie(firstSection, lastSection) = sectionsBetween(top, bottom);
    want = rowsBetween(top, bottom, firstSection, lastSection);
    measured = false;
    std::size_t firstChanged = sections_.size();
    for (const auto& ip : want) {
      if (!measureRowInSection(ip)) continue;
      measured = true;
      firstChanged = std::min(firstChanged, static_cast<std::size_t>(ip.section()));
    }
    if (measured) restack(firstChanged + 1);
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    // A cell out of range is queued unless it is the one being dragged, which stays where the
    // finger holds it.
    if (!want.count(it->first) && !(reorder_.active && it->second == reorder_.cell)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  // Missing rows get a cell; the others move to their row's frame, again except the dragged cell.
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

std::set<NSIndexPath> UITableView::rowsBetween(double top, double bottom, long firstSection, long lastSection) const {
  std::set<NSIndexPath> rows;
  for (long s = firstSection; s < lastSection; ++s) {
    const Section& sec = sections_[static_cast<std::size_t>(s)];
    double first = sec.top + sec.header;
    if (sec.rows == 0 || first >= bottom || first + sec.tops.back() <= top) continue;
    // First row whose bottom is below the top edge.
    auto it = std::upper_bound(sec.tops.begin() + 1, sec.tops.end(), top - first);
    for (long r = static_cast<long>(it - sec.tops.begin()) - 1; r < sec.rows; ++r) {
      double y = first + sec.tops[static_cast<std::size_t>(r)];
      if (y >= bottom) break;
      // Zero-height rows are never shown, though the walk goes past them.
      if (sec.heights[static_cast<std::size_t>(r)] <= 0) continue;
      rows.insert(NSIndexPath(s, r));
    }
  }
  return rows;
}

// Returns a half-open range of section indices: from the section holding top, stepping back past
// empty ones, up to the first section starting at or below bottom. Example: with tops 0, 200, 200,
// 400 and top at 200, the search stops at index 3; first goes to 2, then back to 1.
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

// A view is wanted when it overlaps the visible range, or when it has zero height and sits at or
// below top. A section with no view is recorded as null, so it is not asked again while it stays
// on screen.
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
      // A view from the queue may come back at another section's size.
      view->setNeedsLayout();
      view->layoutIfNeeded();
    } else if (it->second && it->second->frame() != r) {
      // A view keeps its frame until it leaves the screen: a new size is laid out at once.
      if (it->second->frame().size != r.size) it->second->setNeedsLayout();
      it->second->setFrame(r);
      it->second->layoutIfNeeded();
    }
  }
}

// Geometry is redone only when the width changed, since restack sets the content width to the
// bounds width. The background view is kept at the bounds.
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

// With a reload pending, layout waits for layoutSubviews, which reloads first.
void UITableView::contentOffsetDidChange() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (!needsReload_) layoutCells();
}

// ---- Cells by identifier.

void UITableView::registerNib(const std::shared_ptr<UINib>& nib, const std::string& identifier) {
  cells_.registerNib(nib, identifier);
}

void UITableView::registerClass(CellFactory factory, const std::string& identifier) {
  cells_.registerFactory(std::move(factory), identifier);
}

// An unregistered identifier with an empty queue gives null quietly; the log is only for a
// registration that made nothing.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto cell = cells_.dequeue(identifier);
  if (!cell && cells_.isRegistered(identifier))
    NSLog("UITableView: the nib or class registered for \"" + identifier + "\" made no cell");
  return cell;
}

// The same lookup as the one-argument form, but it logs any null result, registered or not.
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

// Can return null; makeSectionView makes its own view in that case.
std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
  return headerFooters_.dequeue(identifier);
}
