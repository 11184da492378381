#pragma once
// The task-item player: steps a pupil through the items of one teaching task (bType "1") or of
// one knowledge module of a unit in free study (bType "3"), one item at a time. Each reply's
// module code chooses the page (a child controller whose view fills the player's view), which
// slides in from the side the pupil swiped towards; a foot-print is recorded for codes 1..7. A
// list overlay jumps to another task of the week or another module of the unit.
//
// One item request is out at a time: a swipe or a list pick while one is out is ignored, so a
// late reply can never bring back an older item. Only one page and one pair of arrows are ever
// on the player's view; a replaced page is taken off as a child too, so its players stop.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "network/KpRequestOwner.h"
#include "foundation/Value.h"
#include "study/KpTask.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class CustumBackView;
class UIGestureRecognizer;
class UISwipeGestureRecognizer;

class KpTaskItemController : public UIViewController,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public UIAlertViewDelegate {
 public:
  OBJECT_CLASS(KpTaskItemController)
  // The two markers of the reply's message.
  static constexpr const char* kFirstMarker = "当前已是第一道训练了";
  static constexpr const char* kLastMarker = "当前已是最后一道训练了";
  // The tags of the page's view and of the two arrows on the player's view.
  static constexpr int kPageTag = 121;
  static constexpr int kLeftArrowTag = 10086;
  static constexpr int kRightArrowTag = 10087;

  // ---- Set by the openers.
  std::string teachingTaskId;
  std::string bType;
  std::string isNull;
  std::string freiarbeitId;
  std::string textBookUnitId;
  std::string knowledgeModule;
  std::string ClassTextBookIdOrMyTextBookId;
  std::string where;
  bool iSSuiYiXue = false;
  std::optional<KpTask> task;
  // Free study: the unit's modules, objects with "Name" and "KnowledgeModule".
  Value dataSource = Value::array();
  // 1: the next page slides in from the right, 0: from the left, anything else: no slide.
  int leftOrRight = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The item request: direction "Next" or "Prev", item id, task id, free-study id, unit id and
  // knowledge module. Ignored while another item request is out.
  void netWorkWithNextOrPrev(const std::string& direction, const std::string& teachingTaskItemId,
                             const std::string& teachingTaskIdValue, const std::string& freiarbeitIdValue,
                             const std::string& textBookUnitIdValue, const std::string& knowledgeModuleValue);
  // What the request's completion runs with the decoded reply.
  void handleReply(const Value& reply);

  void handleSwipes(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void rightButtonClick();  // next item
  void leftButtonClick();   // previous item
  void backClick();
  void TaskItem();
  // Shows a new page and slides it in.
  void setAnimation(const std::shared_ptr<UIViewController>& page);

  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  // The overlay and its table, made on first use.
  std::shared_ptr<CustumBackView> custom();
  std::shared_ptr<UITableView> MyTable();

  std::shared_ptr<UISwipeGestureRecognizer> leftSwipeGestureRecognizer;
  std::shared_ptr<UISwipeGestureRecognizer> rightSwipeGestureRecognizer;
  std::shared_ptr<AVAudioPlayer> player;

  // ---- Inner state, readable for the screen's tests.
  const std::optional<std::string>& TeachingTaskItemId() const { return _TeachingTaskItemId; }
  const std::string& topTitle() const { return _topTitle; }
  const std::string& message() const { return _message; }
  int clickCount() const { return clickCount_; }
  bool isOneTrain() const { return isOneTrain_; }
  bool isLastTrain() const { return isLastTrain_; }
  bool requestOut() const { return requests_.onItsWay("item"); }
  // The page on screen (null before the first one).
  std::shared_ptr<UIViewController> currentPage() const { return page_; }

 private:
  void removePageAndArrows();
  void addArrows();
  void playPageSound();
  void showNoTaskAlert();
  void hideProgress();
  // The item request's fields for a fetch mode and plan owner, and the request itself.
  Value itemFields(const std::string& type, const std::string& owner, const std::string& direction,
                   const std::string& teachingTaskItemId, const std::string& teachingTaskIdValue,
                   const std::string& freiarbeitIdValue, const std::string& textBookUnitIdValue,
                   const std::string& knowledgeModuleValue) const;
  void sendItemRequest(const Value& fields);

  std::vector<std::string> _titleArray;
  std::optional<std::string> _TeachingTaskItemId;
  std::string _topTitle;
  std::string _message;
  int clickCount_ = 0;
  bool isOneTrain_ = false;
  bool isLastTrain_ = false;
  KpRequestOwner requests_;
  // A task or module picked from the list. Its ids become the player's only when a reply with
  // data arrives: until then every step goes on from what is on screen.
  struct Pick {
    std::string bType;
    std::string teachingTaskId;
    std::string ClassTextBookIdOrMyTextBookId;
    std::string knowledgeModule;
  };
  std::optional<Pick> pick_;
  std::shared_ptr<UIViewController> page_;
  std::shared_ptr<CustumBackView> custom_;
  std::shared_ptr<UITableView> MyTable_;
};
