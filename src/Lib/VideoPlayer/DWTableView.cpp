/*
 * Makes a table view act as its own delegate and data source and forward each callback to an
 * optional function member. Unset members fall back to defaults: 0 rows, no cell, 1 section, no
 * row editable, and selection and commit ignored.
 */
#include "Lib/VideoPlayer/DWTableView.h"

void DWTableView::resetDelegate() {
  // The view must be owned by a shared_ptr for self() to give it; it then registers itself so the
  // overrides below receive the table's calls.
  auto self = this->self();
  setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
}

long DWTableView::tableView_numberOfRowsInSection(const Table& table, long section) {
  return tableViewNumberOfRowsInSection ? tableViewNumberOfRowsInSection(table, section) : 0;
}

std::shared_ptr<UITableViewCell> DWTableView::tableView_cellForRowAtIndexPath(const Table& table,
                                                                              const NSIndexPath& indexPath) {
  return tableViewCellForRowAtIndexPath ? tableViewCellForRowAtIndexPath(table, indexPath) : nullptr;
}

long DWTableView::numberOfSectionsInTableView(const Table& table) {
  // One section by default, so a table given only a row-count function still shows its rows.
  return numberOfSectionsInTableViewBlock ? numberOfSectionsInTableViewBlock(table) : 1;
}

void DWTableView::tableView_didSelectRowAtIndexPath(const Table& table, const NSIndexPath& indexPath) {
  if (tableViewDidSelectRowAtIndexPath) tableViewDidSelectRowAtIndexPath(table, indexPath);
}

bool DWTableView::tableView_canEditRowAtIndexPath(const Table& table, const NSIndexPath& indexPath) {
  return tableViewCanEditRowAtIndexPath ? tableViewCanEditRowAtIndexPath(table, indexPath) : false;
}

void DWTableView::tableView_commitEditingStyle(const Table& table, UITableViewCellEditingStyle style,
                                               const NSIndexPath& indexPath) {
  if (tableViewCommitEditingStyleforRowAtIndexPath) tableViewCommitEditingStyleforRowAtIndexPath(table, style, indexPath);
}
