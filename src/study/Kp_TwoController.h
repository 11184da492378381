#pragma once
#include "foundation/ObjectClass.h"
// The week task list ("任务列表"): textbook, unit and week in a header, the week's progress on a
// slider, one row per teaching task with its stars. A row opens the task-item player, or for a
// test-training task a direct exercise; the drop-down opens the weekly test and the unit's
// explanation videos. The list is fetched again on every appearance: the newest read decides, and
// none lands (nor opens the videos it was waiting for) once the screen is left.
#include <memory>
#include <optional>
#include <string>

#include "network/KpRequestOwner.h"
#include "study/KpTask.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UIImage;
class UILabel;
class UISlider;

class Kp_TwoController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(Kp_TwoController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<UIView> listView();
  void doBack();
  void btnclick() {}
  void menuButtonClick();
  void testClick();
  void playClick();
  // Nothing calls these two.
  void creatTitleView();
  static std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  std::string teachingPlanWeekId;
  std::string weekId;
  std::string ClassTextBookIdOrMyTextBookId;
  std::string teachingPlanId;

  std::optional<KpTask> task;
  // The reply's data the task was read from; the player is given it.
  Value taskData;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<UILabel> topLabel;
  std::shared_ptr<UISlider> slider;
  std::shared_ptr<UIView> menuView;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  // "讲解视频" was tapped before the week's tasks (which name the unit) arrived.
  bool videosWanted_ = false;
  KpRequestOwner requests_;
};
