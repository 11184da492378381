#pragma once
// "讲解视频": the explanation videos of one textbook unit, one row per video with its name and a
// button per question (at most five). A row plays its video in the video screen; a question
// button opens test training of kind "11" for that question. Loads once, when the view loads.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"
#include "network/KpRequestOwner.h"
#include "video/KpZVideoModel.h"

class UIControl;
class UITableView;

class KpZVideoViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpZVideoViewController)

  static void registerNib();
  // Plain init: the view comes from the nib named like the class.
  static std::shared_ptr<KpZVideoViewController> init();

  std::string textBookUnitId;
  std::weak_ptr<UITableView> tableView;
  std::vector<KpZVideoModel> videoListArray;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void initNavigationBar();
  void goBack(const std::shared_ptr<UIControl>& sender);
  void netWork();
  // Not reached from the screen: a pop, and the player's landscape turn.
  void videoLeftButtonClick(const std::shared_ptr<UIControl>& sender);
  void doForceScreenRotate();

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& table, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) override;
  void buttonClick(const std::shared_ptr<UIControl>& sender);

 private:
  KpRequestOwner requests_;
};
