#pragma once
// A landscape table screen without rows. Nothing in the app opens it.
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class Kp_StudyPlanController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(Kp_StudyPlanController)
  void viewDidLoad() override;
  bool shouldAutorotate() const override { return false; }
  bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation o) const override {
    return o == UIInterfaceOrientationLandscapeRight;
  }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 0; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                   const NSIndexPath&) override {
    return nullptr;
  }
  // Turns the screen to landscape right.
  void dd();

  std::shared_ptr<UITableView> tableView;
};
