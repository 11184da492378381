#pragma once
// Where a table gets its rows. Rows are counted per section; the cell of a visible row is asked
// for when it comes into view. Editing questions are optional: a row is editable (delete
// control, swipe-to-delete) only when tableView_canEditRowAtIndexPath answers true, and shows
// a reorder handle in editing mode when tableView_canMoveRowAtIndexPath answers true.
#include <memory>
#include <string>

#include "uikit/NSIndexPath.h"
#include "uikit/UITableViewCell.h"

class UITableView;

class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  virtual long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) {
    (void)tableView;
    return 1;
  }
  virtual long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) = 0;
  virtual std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                           const NSIndexPath& indexPath) = 0;
  // Empty: no title (and, in a plain table, no header unless the delegate gives a view).
  virtual std::string tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>& tableView, long section) {
    (void)tableView, (void)section;
    return {};
  }
  virtual std::string tableView_titleForFooterInSection(const std::shared_ptr<UITableView>& tableView, long section) {
    (void)tableView, (void)section;
    return {};
  }
  virtual bool tableView_canEditRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return false;
  }
  // The user confirmed a delete (or an insert); the data source updates its data and then
  // deletes the row from the table (or reloads it).
  virtual void tableView_commitEditingStyle(const std::shared_ptr<UITableView>& tableView,
                                            UITableViewCellEditingStyle style, const NSIndexPath& indexPath) {
    (void)tableView, (void)style, (void)indexPath;
  }
  virtual bool tableView_canMoveRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return false;
  }
  // A user drag moved a row: the table has already moved it; the data source follows.
  virtual void tableView_moveRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& from,
                                            const NSIndexPath& to) {
    (void)tableView, (void)from, (void)to;
  }
};
