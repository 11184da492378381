#pragma once
// A table that answers its own data-source and delegate questions through blocks, so a screen can
// make several small tables without a class for each. resetDelegate makes the table its own
// data source and delegate; a question whose block is not set gets the default answer (no rows,
// no cell, one section, not editable).
#include <functional>
#include <memory>

#include "uikit/UITableView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"

class DWTableView : public UITableView, public UITableViewDataSource, public UITableViewDelegate {
 public:
  using UITableView::UITableView;
  OBJECT_CLASS(DWTableView)

  using Table = std::shared_ptr<UITableView>;
  std::function<long(const Table&, long section)> tableViewNumberOfRowsInSection;
  std::function<std::shared_ptr<UITableViewCell>(const Table&, const NSIndexPath&)> tableViewCellForRowAtIndexPath;
  // numberOfSectionsInTableView (named apart from the data-source method it answers).
  std::function<long(const Table&)> numberOfSectionsInTableViewBlock;
  std::function<void(const Table&, const NSIndexPath&)> tableViewDidSelectRowAtIndexPath;
  std::function<bool(const Table&, const NSIndexPath&)> tableViewCanEditRowAtIndexPath;
  std::function<void(const Table&, UITableViewCellEditingStyle, const NSIndexPath&)>
      tableViewCommitEditingStyleforRowAtIndexPath;

  void resetDelegate();

  long tableView_numberOfRowsInSection(const Table& table, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const Table& table, const NSIndexPath& indexPath) override;
  long numberOfSectionsInTableView(const Table& table) override;
  void tableView_didSelectRowAtIndexPath(const Table& table, const NSIndexPath& indexPath) override;
  bool tableView_canEditRowAtIndexPath(const Table& table, const NSIndexPath& indexPath) override;
  void tableView_commitEditingStyle(const Table& table, UITableViewCellEditingStyle style,
                                    const NSIndexPath& indexPath) override;
};
