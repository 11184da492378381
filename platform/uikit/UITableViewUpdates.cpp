// UITableView, row updates: inserts, deletes and moves checked against the data source, and
// reloads of rows and sections.
#include "uikit/UITableView.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "foundation/Log.h"

namespace {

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

// ---- Updates.

void UITableView::remap(const RowMap& map, const std::set<long>& requery) {
  // Rebuilds rows, heights, visible cells and selection from `map`, where map[s][r] is the old
  // index path that row r of section s comes from, or nullopt for a row that is new. Sections in
  // `requery` are loaded again through loadSection. Every other section carries its old heights
  // across with its rows.
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> cells;
  std::set<NSIndexPath> selected;
  std::set<std::shared_ptr<UITableViewCell>> kept;
  // A copy is needed because sections_ is overwritten section by section, while a row may come
  // from a section that was already rewritten.
  std::vector<Section> old = sections_;
  for (std::size_t s = 0; s < map.size(); ++s) {
    Section& sec = sections_[s];
    bool ask = requery.count(static_cast<long>(s)) > 0;
    sec.rows = static_cast<long>(map[s].size());
    if (!ask) {
      // New (nullopt) rows keep rowHeight; carried rows overwrite their slot just below.
      sec.heights.assign(map[s].size(), rowHeight);
      sec.estimated.assign(map[s].size(), false);
    }
    for (std::size_t r = 0; r < map[s].size(); ++r) {
      const auto& from = map[s][r];
      if (!from) continue;
      NSIndexPath now(static_cast<long>(s), static_cast<long>(r));
      if (!ask) {
        const Section& was = old[static_cast<std::size_t>(from->section())];
        const auto row = static_cast<std::size_t>(from->row());
        sec.heights[r] = was.heights[row];
        // A section whose estimated list is empty counts all its old rows as not estimated.
        sec.estimated[r] = !was.estimated.empty() && was.estimated[row];
      }
      // A visible cell follows its row to the new path. `kept` records it so the loop after this
      // one leaves it out of the reuse queue.
      if (auto it = visible_.find(*from); it != visible_.end()) {
        cells[now] = it->second;
        kept.insert(it->second);
      }
      if (selected_.count(*from)) selected.insert(now);
    }
    // This runs after the row loop, so sec.rows already holds the new count when the section is
    // loaded.
    if (ask) loadSection(static_cast<long>(s), sec, true);
  }
  // Cells whose rows were deleted, or not carried, go to the reuse queue.
  for (const auto& [ip, cell] : visible_)
    if (!kept.count(cell)) enqueue(cell);
  visible_ = std::move(cells);
  selected_ = std::move(selected);
  // Geometry is recomputed before editing controls and layout, since both use the new row
  // positions.
  computeGeometry();
  for (const auto& [ip, cell] : visible_) configureEditing(cell, ip);
  layoutCells();
}

// Checks, for each section, the data source's new row count against before − deletes + inserts,
// builds the RowMap and remaps. Rows are gathered into sets, so a path listed twice counts once.
// Any mismatch or out-of-range path discards the whole batch and reloads all data.
void UITableView::applyUpdates(const std::vector<NSIndexPath>& deletes, const std::vector<NSIndexPath>& inserts) {
  ensureLoaded();
  auto self = this->self();
  auto ds = dataSource();
  std::string error;
  // With no data source the count is 0. If the table has sections, that is an error and the loop
  // below is skipped, so `ds` is only called when it is present.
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
    // Example: before 5, one delete and two inserts; the data source must now report 6.
    long expected = before - static_cast<long>(del.size()) + static_cast<long>(ins.size());
    // Deletes are numbered in the old rows and inserts in the new rows, so they are checked
    // against `before` and `now` respectively.
    bool outOfRange = (!del.empty() && (*del.begin() < 0 || *del.rbegin() >= before)) ||
                      (!ins.empty() && (*ins.begin() < 0 || *ins.rbegin() >= now));
    if (now != expected || outOfRange) {
      error = outOfRange ? "Invalid update: a row to delete or insert in section " + std::to_string(s) + " does not exist."
                         : describeRows(static_cast<long>(s), now, before, static_cast<long>(ins.size()),
                                        static_cast<long>(del.size()));
      break;
    }
    if (!del.empty() || !ins.empty()) touched.insert(static_cast<long>(s));
    // Surviving old rows keep their order, then new rows are slotted in at ascending final
    // positions. Example: 4 rows, delete 1, insert 0 gives [0,2,3], then [new,0,2,3].
    for (long r = 0; r < before; ++r)
      if (!del.count(r)) map[s].push_back(NSIndexPath(static_cast<long>(s), r));
    for (long r : ins) map[s].insert(map[s].begin() + r, std::nullopt);
  }
  // The per-section loop never sees paths in sections that do not exist, so they are checked here;
  // only the first error found is kept.
  for (const auto& ip : deletes) {
    if (error.empty() && (ip.section() < 0 || ip.section() >= static_cast<long>(sections_.size())))
      error = "Invalid update: a row to delete is in a section that does not exist.";
  }
  for (const auto& ip : inserts) {
    if (error.empty() && (ip.section() < 0 || ip.section() >= static_cast<long>(sections_.size())))
      error = "Invalid update: a row to insert is in a section that does not exist.";
  }
  // A successful update clears the previous error.
  lastUpdateError_ = error;
  if (!error.empty()) {
    // The table follows the data source rather than keeping rows that no longer exist.
    NSLog("UITableView: " + error + " The table reloads all its data instead.");
    reloadData();
    layoutCells();
    return;
  }
  hideDeleteConfirmations();
  // Touched sections are queried again, so their new rows get real heights.
  remap(map, touched);
}

void UITableView::beginUpdates() {
  // Nested begin/end pairs only count depth. Deletes and inserts are queued until the outermost
  // endUpdates.
  ensureLoaded();
  ++updateDepth_;
}

void UITableView::endUpdates() {
  // An endUpdates without a matching beginUpdates is ignored.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  // The vectors are moved out and then cleared, because a moved-from vector has a valid but
  // unspecified state.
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

// Does not consult the data source. Moves one entry of an identity map, so the moved row keeps its
// height, cell and selection.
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
  // In the same section, `dst` is `src` with the row already removed. The target row is clamped:
  // asking for row 9 with 3 rows left puts the row at 3, the end.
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
      // A negative height from the delegate falls back to rowHeight. Without a delegate the stored
      // height is kept.
      double h = d->tableView_heightForRowAtIndexPath(self, ip);
      Section& sec = sections_[static_cast<std::size_t>(ip.section())];
      sec.heights[static_cast<std::size_t>(ip.row())] = h >= 0 ? h : rowHeight;
      if (!sec.estimated.empty()) sec.estimated[static_cast<std::size_t>(ip.row())] = false;
    }
    // The row's cell is dropped from the visible set and enqueued.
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
  // Section indices out of range are skipped. For each valid one, its visible cells, selection and
  // section views are discarded and the section is loaded again.
  for (long s : sections) {
    if (s < 0 || s >= static_cast<long>(sections_.size())) continue;
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (it->first.section() == s) {
        enqueue(it->second);
        // erase returns the next iterator, which keeps the loop valid while removing entries.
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
