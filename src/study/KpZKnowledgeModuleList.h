#pragma once
#include "foundation/ObjectClass.h"
// The knowledge-module list ("模块选择") of one unit in free study: one row per module with its
// icon; a row opens the task-item player on that module.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UIImage;

class KpZKnowledgeModuleList : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpZKnowledgeModuleList)
  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;

  void loadData();
  void doBack();

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return 55; }
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  std::string unitId;
  std::string where;

  // The reply's module objects, in reply order.
  Value KnowledgeArry = Value::array();
  std::vector<std::shared_ptr<UIImage>> imgArry;
  std::shared_ptr<UITableView> tableView;

 private:
  // "modules": the newest read of the unit's modules decides.
  KpRequestOwner requests_;
};
