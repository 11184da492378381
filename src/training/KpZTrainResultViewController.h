#pragma once
#include "foundation/ObjectClass.h"
// The scored result of a submitted test: score, name and time, and either the weak knowledge
// points (each opening its wrong questions and its videos) or, for a direct exercise, a grid of
// question numbers opening the wrong-question browser; "再练一次" starts a redo (exam kind "15");
// back returns to where the practice began. Its layout comes from the nib of its name, with six
// layout values that compress it on small screens.
#include <memory>
#include <optional>
#include <string>

#include "exam/KpZResult.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UIButton;
class UIControl;
class UIImageView;
class UILabel;
class UIScrollView;

class KpZTrainResultViewController : public UIViewController,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpZTrainResultViewController)
  static std::shared_ptr<KpZTrainResultViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  std::string studentExaminationId, where, top, directExercise, weekIndex, teachingPlanId;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;

  void leftButtonClick(const std::shared_ptr<UIControl>& sender);
  void trainAgsin(const std::shared_ptr<UIControl>& sender);
  void exerciseAgain();
  void CuoTi(const std::shared_ptr<UIControl>& sender);
  void rightButtonClick(const std::shared_ptr<UIControl>& sender);
  void playButtonClick(const std::shared_ptr<UIControl>& sender);

  std::optional<KpZResult> result;
  // Outlets.
  std::shared_ptr<UILabel> resultLabel, studentNameLabel, timeLabel;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<UIButton> leftButton, tryAgin, tryAgain2;
  std::shared_ptr<UIView> knowledgeView, error, topView;
  std::shared_ptr<UIScrollView> errorList;
  std::shared_ptr<UIImageView> errorKuang;
  // Layout values; changing one and calling applyLayout() places the views again.
  struct Layout {
    double topViewHeight = 180, xuesheng_top = 20, trans_top = 15, student_top = 15, time_top = 10, secondView_top = 15;
  } layout;
  void applyLayout();

 private:
  void netWork();
  void buildGrid();
  std::shared_ptr<UILabel> xueshengLabel_, transLabel_;
  std::string nibName_;
  KpRequestOwner requests_;
};
