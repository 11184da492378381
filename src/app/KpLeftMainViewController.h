#pragma once
// A sample left screen for WmMenuController: a faint grouped table of "123" rows over an empty
// picture.
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UITableView;

class KpLeftMainViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpLeftMainViewController)
  void viewDidLoad() override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;

  std::shared_ptr<UITableView> tableView;
};
