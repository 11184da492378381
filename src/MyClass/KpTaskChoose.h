#pragma once
// The task chooser ("任务选择"): the teaching tasks of one unit. A teacher ticks any number of
// them and saves them for the current class ("classId"); a pupil picks one and starts the
// challenge against the classmate in "StudentId". Which of the two is decided by `loginType`;
// `Type` only goes to the web API. For a teacher the tasks the class has already are marked and
// cannot be ticked or sent again.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UITableView;

class KpTaskChoose : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpTaskChoose)

  std::string bookUnitId;
  int Type = 0;
  std::string classId;
  std::string TeachingTaskId;
  Value taskArry = Value::array();
  // The tick button of each row, at the row's index.
  std::vector<std::weak_ptr<UIButton>> btnArray;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<AVAudioPlayer> player;
  // The teaching tasks the class has (their "TeachingTaskId"), as its task list last said.
  std::set<std::string> heldTaskIds;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void clickOkChoose();
  void doBack();
  bool isHeld(std::size_t row) const;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;

 private:
  // Asks for the class's tasks and marks them; only the latest reply counts.
  void loadHeldTasks();
  // A save on its way: "确定" sends nothing more until its reply.
  KpRequestOwner requests_;
};
