#pragma once
// A class task's results ("任务查看"): its title over a board listing every pupil of the class
// with the state of their work on it.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UIImageView;
class UILabel;
class UITableView;

class Kp_TaskInfo : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(Kp_TaskInfo)

  std::string taskId;
  std::string clasId;
  std::vector<Value> taskArry;
  std::shared_ptr<UIImageView> greenTopView;
  std::shared_ptr<UILabel> taskName;
  std::shared_ptr<UIImageView> imgView;
  std::shared_ptr<UITableView> tableView;

  void viewDidLoad() override;
  void loadData();
  void doBack();

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;

 private:
  KpRequestOwner requests_;
};
