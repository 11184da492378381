/*
 * Plays the items of a teaching task one page at a time. Each Next or Prev request to
 * /TextBook/TeachingTaskItem returns a module code and data. handleReply turns these into a child
 * page through KpTaskItemPages and slides it in from the side the user moved toward. The current
 * task and item ids, the request mode (bType "1" or "3"), the first and last flags that block
 * further steps, and a pending list pick are kept between requests. The more button opens an
 * overlay table, built once, listing the week's tasks or the iSSuiYiXue entries.
 */
#include "study/KpTaskItemController.h"

#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "media/AudioServices.h"
#include "network/KpNetwork.h"
#include "network/KpZFootPrintUrl.h"
#include "quartz/CABasicAnimation.h"
#include "study/CustumBackView.h"
#include "study/TaskCell.h"
#include "study/KpTaskItemPages.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UISwipeGestureRecognizer.h"
#include "classify/KpLayout.h"

namespace {

// The task record keeps some values as they came; these read any of its forms as request text.
std::string text(const Value& v) { return stringValue(v); }
// Absent optional text is sent as an empty string, so a missing id becomes an empty request field.
std::string text(const std::optional<std::string>& v) { return v.value_or(""); }

using KpLayout::screenSize;

}  // namespace

void KpTaskItemController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto me = self();
  if (auto nav = navigationController()) nav->navigationBar()->setBackgroundColor(UIColor::clearColor());

  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(me, &KpTaskItemController::backClick, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);

  // The list button appears only when there is something to switch to: a week with two or more
  // tasks, or iSSuiYiXue mode.
  if ((task && task->taskInfosArray.size() > 1) || iSSuiYiXue) {
    auto more = UIButton::buttonWithType(UIButtonType::Custom);
    more->setFrame(CGRectMake(0, 0, 30, 30));
    more->setBackgroundImage(UIImage::imageNamed("more"), UIControlStateNormal);
    more->accessibilityLabel = "任务列表";
    more->addTarget(me, &KpTaskItemController::TaskItem, UIControlEventTouchUpInside);
    navigationItem()->rightBarButtonItem = UIBarButtonItem::initWithCustomView(more);
  }

  const CGSize s = screenSize();
  auto background = UIImageView::create(CGRectMake(0, 0, s.width, s.height));
  background->setImage(UIImage::imageNamed("back_02"));
  view()->addSubview(background);

  // Indexed by module code minus one. Code 1 is 单词拼背 and code 8 is 听写, matching the page factories
  // for codes 1 to 8.
  _titleArray = {"单词拼背", "词汇", "句型", "语篇", "知识点", "写作", "其他", "听写"};

  // An empty item id with Next asks for the task's first item. Its reply reaches handleReply with
  // clickCount_ still 0, so it counts as the first load.
  netWorkWithNextOrPrev("Next", "", teachingTaskId, freiarbeitId, textBookUnitId, knowledgeModule);
  // The value 2 matches neither side in setAnimation, so a page built while it holds is not moved
  // off-screen before showing.
  leftOrRight = 2;

  // A left swipe goes to the next item and a right swipe to the previous one.
  leftSwipeGestureRecognizer = UISwipeGestureRecognizer::initWithTarget(me, &KpTaskItemController::handleSwipes);
  leftSwipeGestureRecognizer->direction = UISwipeGestureRecognizerDirectionLeft;
  rightSwipeGestureRecognizer = UISwipeGestureRecognizer::initWithTarget(me, &KpTaskItemController::handleSwipes);
  rightSwipeGestureRecognizer->direction = UISwipeGestureRecognizerDirectionRight;
  view()->addGestureRecognizer(leftSwipeGestureRecognizer);
  view()->addGestureRecognizer(rightSwipeGestureRecognizer);
}

void KpTaskItemController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Each appearance plays the click sound and keeps its handle in player, replacing the previous
  // one.
  player = KpScreenSound::play("ui_click_in");
}

void KpTaskItemController::netWorkWithNextOrPrev(const std::string& direction, const std::string& teachingTaskItemId,
                                                 const std::string& teachingTaskIdValue,
                                                 const std::string& freiarbeitIdValue,
                                                 const std::string& textBookUnitIdValue,
                                                 const std::string& knowledgeModuleValue) {
  // While requestOut() reports true, the call is dropped, not queued.
  if (requestOut()) return;
  sendItemRequest(itemFields(bType, ClassTextBookIdOrMyTextBookId, direction, teachingTaskItemId, teachingTaskIdValue,
                             freiarbeitIdValue, textBookUnitIdValue, knowledgeModuleValue));
}

Value KpTaskItemController::itemFields(const std::string& type, const std::string& owner, const std::string& direction,
                                       const std::string& teachingTaskItemId, const std::string& teachingTaskIdValue,
                                       const std::string& freiarbeitIdValue, const std::string& textBookUnitIdValue,
                                       const std::string& knowledgeModuleValue) const {
  // Week task mode. The direction travels as Type and bType as a separate field, and an empty item
  // id stands for the task's start.
  if (type == "1") {
    return {{"TeachingTaskId", teachingTaskIdValue},
            {"TeachingTaskItemId", teachingTaskItemId},
            {"ClassTextBookIdOrMyTextBookId", owner},
            {"bType", "1"},
            {"Type", direction}};
  }
  // In mode "3" no item id is sent, only the module and unit, and the owner field is always empty.
  if (type == "3") {
    return {{"FreiarbeitId", freiarbeitIdValue},     {"Type", direction},
            {"bType", "3"},                          {"KnowledgeModule", knowledgeModuleValue},
            {"TextBookUnitId", textBookUnitIdValue}, {"ClassTextBookIdOrMyTextBookId", ""}};
  }
  // Any other bType sends no fields at all.
  return Value::object();
}

void KpTaskItemController::sendItemRequest(const Value& fields) {
  // The HUD is hidden on every path: by the page's animation block, by handleReply when no page is
  // shown or data is null, and by the failure callback.
  ProgressHUD::showHUDAddedTo(view(), true);
  // Both callbacks hold the controller weakly, so a closed player is not kept alive and its reply
  // is dropped.
  auto weak = weakSelf();
  auto ticket = requests_.start("item");
  KpNetwork::GETWithURL(
      "/TextBook/TeachingTaskItem", fields,
      ticket.guard([weak](const Value& reply) {
        if (auto self = weak.lock()) self->handleReply(reply);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // A failed pick is dropped so that a later reply does not apply its task ids.
        self->pick_.reset();
        self->hideProgress();
        ProgressHUD_Toast::showError("请求失败");
      }));
}

void KpTaskItemController::handleReply(const Value& reply) {
  // Keeps the controller alive for the whole handler, while child pages are removed and added.
  auto keep = shared_from_this();
  const int code = intValue(valueFor(reply, "code"));
  const Value& data = valueFor(reply, "data");
  // The pick is taken out first, so each pick applies to one reply only. A reply with null data
  // discards it.
  const std::optional<Pick> picked = std::move(pick_);
  pick_.reset();
  // Null data leaves the current page, ids and flags untouched and asks whether to go back.
  if (data.is_null()) {
    hideProgress();
    showNoTaskAlert();
    return;
  }
  // A list choice replaces the current task only here, so a failed or empty request leaves the old
  // task in place.
  if (picked) {
    bType = picked->bType;
    teachingTaskId = picked->teachingTaskId;
    ClassTextBookIdOrMyTextBookId = picked->ClassTextBookIdOrMyTextBookId;
    knowledgeModule = picked->knowledgeModule;
    // The pick asked from the task's or module's start.
    _TeachingTaskItemId.reset();
    freiarbeitId.clear();
  }

  // Codes 1 to 8 have titles and page factories. Any other code builds nothing, but unless a
  // marker keeps the page, the old page is still cleared and the arrows redrawn.
  const bool pageCode = code >= 1 && code <= 8;
  const bool firstLoad = clickCount_ == 0;
  _message = stringValue(valueFor(reply, "message"));
  // A marker after the first load keeps the page, so it keeps the page's title too; the first
  // item of a picked task is always shown, whatever its marker (a task of one item has one).
  const bool marker = !firstLoad && !picked && (_message == kFirstMarker || _message == kLastMarker);
  // For code 3 the title is _titleArray[2], 句型. A marker or an out-of-range code reuses the
  // previous title.
  const std::string title = pageCode && !marker ? _titleArray[static_cast<std::size_t>(code - 1)] : _topTitle;
  setTitle(title);
  _topTitle = title;

  // A marker after the first load keeps the page on screen: nothing is built over it.
  bool keepPage = false;
  // The first load always counts as the start, so Prev is refused until a later reply without the
  // first marker clears isOneTrain_.
  if (_message == kFirstMarker || firstLoad) {
    if (_message == kFirstMarker) {
      ProgressHUD_Toast::showError(_message);
      keepPage = marker;
    }
    isOneTrain_ = true;
  } else {
    // Any reply after the first that is not the first marker clears both flags before the check
    // for the last marker.
    isOneTrain_ = false;
    isLastTrain_ = false;
    if (_message == kLastMarker) {
      ProgressHUD_Toast::showError(_message);
      isLastTrain_ = true;
      keepPage = marker;
    }
  }
  // When no marker keeps the page, the old page and both arrows go before anything new is added.
  if (!keepPage) removePageAndArrows();

  bool shown = false;
  if (!keepPage && pageCode) {
    // If there is no record for the data or the factory returns no page, shown stays false.
    auto record = KpTaskItemPages::recordFor(code, data);
    // where is handed only to factories that take it; the others get no value.
    auto page = record ? KpTaskItemPages::make(code, *record, KpTaskItemPages::takesWhere(code)
                                                                 ? std::optional<std::string>(where)
                                                                 : std::nullopt)
                       : nullptr;
    if (page) {
      // The tag lets removePageAndArrows find this page's view on the next reply.
      page->view()->setTag(kPageTag);
      const KpTaskItemIds ids = KpTaskItemPages::commonIds(*record);
      // Ids the record lacks keep their previous values, so Next and Prev step from the last known
      // item.
      if (ids.teachingTaskItemId) _TeachingTaskItemId = ids.teachingTaskItemId;
      if (ids.teachingTaskId) teachingTaskId = *ids.teachingTaskId;
      if (ids.ClassTextBookIdOrMyTextBookId) ClassTextBookIdOrMyTextBookId = *ids.ClassTextBookIdOrMyTextBookId;
      if (ids.freiarbeitId) freiarbeitId = *ids.freiarbeitId;
      setAnimation(page);
      shown = true;
      // Codes 1 to 7 report the item through KpZFootPrintUrl with the page's own ids; code 8 is
      // not reported.
      if (code <= 7) {
        KpZFootPrintUrl::getTeachingTaskId(text(ids.teachingTaskId), text(ids.teachingTaskItemId),
                                           text(ids.ClassTextBookIdOrMyTextBookId));
      }
    }
  }
  if (!keepPage) addArrows();
  // From here on, every reply counts as a later load.
  clickCount_ = 1;
  // The page sound plays only between the ends. The first load sets isOneTrain_, so it is silent
  // too.
  if (!isLastTrain_ && !isOneTrain_) playPageSound();
  // When a page was shown, its animation block in setAnimation hides the HUD instead.
  if (!shown) hideProgress();
}

// Adds the page as a child controller before positioning it. Appearance callbacks are forwarded by
// hand only while this controller is itself appearing.
void KpTaskItemController::setAnimation(const std::shared_ptr<UIViewController>& page) {
  auto me = self();
  auto pageView = page->view();
  view()->addSubview(pageView);
  addChildViewController(page);
  page->didMoveToParentViewController(me);
  if (isAppearing()) {
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
  }
  // page_ holds the current child until removePageAndArrows resets it.
  page_ = page;

  view()->bringSubviewToFront(pageView);
  const CGSize s = screenSize();
  const CGRect end = CGRectMake(0, 0, s.width, s.height);
  // Next (1) starts the page one screen width to the right and Prev (0) one width to the left. For
  // example, on a 375-point screen, Next slides the center from x 562.5 to 187.5.
  if (leftOrRight == 1) {
    pageView->setFrame(CGRectMake(s.width, 0, s.width, s.height));
  } else if (leftOrRight == 0) {
    pageView->setFrame(CGRectMake(-s.width, 0, s.width, s.height));
  }
  const CGRect start = pageView->frame();
  // The renderer shows the slide through the layer's presentation of its position.
  if (start.origin.x != end.origin.x || start.origin.y != end.origin.y) {
    auto slide = CABasicAnimation::animationWithKeyPath("position");
    slide->duration = 1.0;
    slide->fromValue = {start.origin.x + start.size.width / 2, start.origin.y + start.size.height / 2};
    slide->toValue = {end.origin.x + end.size.width / 2, end.origin.y + end.size.height / 2};
    pageView->layer()->addAnimation(slide, "slide");
  }
  // The end frame and the HUD hide are set in the animation block, so the page rests full-screen
  // either way.
  UIView::animateWithDuration(1.0, [&] {
    pageView->setFrame(end);
    hideProgress();
  });
}

void KpTaskItemController::removePageAndArrows() {
  auto v = view();
  // Iterates over a copy because removing a child changes childViewControllers.
  for (auto& child : std::vector<std::shared_ptr<UIViewController>>(childViewControllers())) {
    child->willMoveToParentViewController(nullptr);
    if (child->isAppearing()) {
      child->beginAppearanceTransition(false, false);
      child->endAppearanceTransition();
    }
    if (auto cv = child->viewIfLoaded()) cv->removeFromSuperview();
    child->removeFromParentViewController();
  }
  page_.reset();
  // Only views with the page and arrow tags are removed; the background and any other subviews
  // stay.
  for (auto& sub : std::vector<std::shared_ptr<UIView>>(v->subviews())) {
    const int tag = sub->tag();
    if (tag == kPageTag || tag == kLeftArrowTag || tag == kRightArrowTag) sub->removeFromSuperview();
  }
}

void KpTaskItemController::addArrows() {
  const CGSize s = screenSize();
  // The arrows sit at 70% of the height left after 64 and 45 points. On a 667-point screen that is
  // (667 - 109) * 0.7 = 390.6.
  const double y = (s.height - 64 - 45) * 0.7;
  auto left = UIButton::buttonWithType(UIButtonType::Custom);
  left->setImage(UIImage::imageNamed("leftz"), UIControlStateNormal);
  left->setTag(kLeftArrowTag);
  left->setFrame(CGRectMake(0, y, 40, 40));
  view()->addSubview(left);
  auto right = UIButton::buttonWithType(UIButtonType::Custom);
  right->setImage(UIImage::imageNamed("righty"), UIControlStateNormal);
  right->setTag(kRightArrowTag);
  // The right arrow is 50 points wide at x = width - 45, so it runs 5 points past the right edge.
  right->setFrame(CGRectMake(s.width - 45, y, 50, 45));
  view()->addSubview(right);
  // The arrows only show that the page can be swiped: they have no action, and a tap on one
  // ends there rather than on whatever of the page lies under it.
}

void KpTaskItemController::playPageSound() {
  // A missing file or a failed sound creation logs the error and plays nothing.
  auto path = NSBundle::mainBundle().pathForResource("ui_page", "wav");
  SystemSoundID sound = 0;
  if (!path || AudioServicesCreateSystemSoundID(*path, &sound) != kAudioServicesNoError) {
    NSLog("Error occurred assigning system sound!");
    return;
  }
  AudioServicesPlaySystemSound(sound);
}

void KpTaskItemController::showNoTaskAlert() {
  // The cancel button 否 has index 0 and 是 has index 1.
  auto alert = UIAlertView::initWithTitle("您选择的选项没有任务", "是否返回上一级",
                                          std::static_pointer_cast<UIAlertViewDelegate>(self()),
                                          "否", {"是"});
  alert->show();
}

void KpTaskItemController::hideProgress() {
  // Uses viewIfLoaded so that hiding a HUD never loads the view.
  if (auto v = viewIfLoaded()) ProgressHUD::hideHUDForView(v, true);
}

void KpTaskItemController::handleSwipes(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  // Only swipe recognizers are handled; any other recognizer is ignored.
  auto swipe = std::dynamic_pointer_cast<UISwipeGestureRecognizer>(recognizer);
  if (!swipe) return;
  if (swipe->direction == UISwipeGestureRecognizerDirectionLeft) rightButtonClick();
  if (swipe->direction == UISwipeGestureRecognizerDirectionRight) leftButtonClick();
}

void KpTaskItemController::rightButtonClick() {
  if (requestOut()) return;
  // At the last item, Next is refused locally with the last-marker toast and no request is sent.
  if (isLastTrain_) {
    ProgressHUD_Toast::showError(kLastMarker);
    return;
  }
  // Set before the request so that the reply's page slides in from the right.
  leftOrRight = 1;
  netWorkWithNextOrPrev("Next", text(_TeachingTaskItemId), teachingTaskId, freiarbeitId, textBookUnitId, knowledgeModule);
}

void KpTaskItemController::leftButtonClick() {
  if (requestOut()) return;
  // At the first item, Prev is refused the same way.
  if (isOneTrain_) {
    ProgressHUD_Toast::showError(kFirstMarker);
    return;
  }
  leftOrRight = 0;
  netWorkWithNextOrPrev("Prev", text(_TeachingTaskItemId), teachingTaskId, freiarbeitId, textBookUnitId, knowledgeModule);
}

void KpTaskItemController::backClick() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void KpTaskItemController::TaskItem() {
  // The overlay is built once and reused. It goes over the navigation controller's view when there
  // is one, so it covers the bar too.
  auto overlay = custom();
  overlay->setHidden(false);
  auto nav = navigationController();
  if (nav) {
    nav->view()->addSubview(overlay);
  } else {
    view()->addSubview(overlay);
  }
}

std::shared_ptr<CustumBackView> KpTaskItemController::custom() {
  // Built on first use: a full-screen 60% black backdrop, a frame image 30 points narrower and 150
  // shorter than the screen, and the task table centered on it.
  if (custom_) return custom_;
  const CGSize s = screenSize();
  custom_ = CustumBackView::create(CGRectMake(0, 0, s.width, s.height));
  custom_->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
  auto frameImage = UIImageView::create(CGRectMake(0, 0, s.width - 30, s.height - 150));
  frameImage->setImage(UIImage::imageNamed("kuang"));
  frameImage->setCenter(CGPointMake(s.width / 2, s.height / 2));
  frameImage->setUserInteractionEnabled(true);
  custom_->addSubview(frameImage);
  custom_->addSubview(MyTable());
  return custom_;
}

std::shared_ptr<UITableView> KpTaskItemController::MyTable() {
  if (MyTable_) return MyTable_;
  auto me = self();
  const CGSize s = screenSize();
  // The table is 8 points shorter than the frame image and centered on the same point, so it sits
  // inside the frame.
  MyTable_ = UITableView::create(CGRectMake(0, 0, s.width - 30, s.height - 150 - 8), UITableViewStyle::Plain);
  MyTable_->setCenter(CGPointMake(s.width / 2, s.height / 2));
  MyTable_->setBackgroundColor(UIColor::clearColor());
  MyTable_->registerNib(UINib::nibWithName("TaskCell"), "TaskCell");
  MyTable_->rowHeight = 70;
  MyTable_->bounces = false;
  // This controller is the table's data source and delegate.
  MyTable_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
  MyTable_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
  return MyTable_;
}

long KpTaskItemController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // In iSSuiYiXue mode the rows come from dataSource, otherwise from the task's infos. There are
  // zero rows when that source is missing or not an array.
  if (iSSuiYiXue) return dataSource.is_array() ? static_cast<long>(dataSource.size()) : 0;
  return task ? static_cast<long>(task->taskInfosArray.size()) : 0;
}

std::shared_ptr<UITableViewCell> KpTaskItemController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TaskCell>(tableView->dequeueReusableCellWithIdentifier("TaskCell", indexPath));
  // If the dequeued cell is not a TaskCell, a blank default cell is returned instead of a filled
  // one.
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "TaskCell");
  const auto row = static_cast<std::size_t>(indexPath.row());
  cell->setBackgroundColor(UIColor::clearColor());
  // Rows are numbered from 1.
  if (auto num = cell->numLB.lock()) num->setText(std::to_string(row + 1));
  std::string name;
  if (iSSuiYiXue) {
    // A row past the end of its source gets an empty name.
    if (dataSource.is_array() && row < dataSource.size()) name = stringValue(valueFor(dataSource[row], "Name"));
  } else if (task && row < task->taskInfosArray.size()) {
    name = text(task->taskInfosArray[row].name);
  }
  if (auto label = cell->NameLB.lock()) label->setText(name);
  return cell;
}

void KpTaskItemController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                             const NSIndexPath& indexPath) {
  if (requestOut()) return;
  const auto row = static_cast<std::size_t>(indexPath.row());
  // Starts from the current state; each mode then overrides only the fields it sends.
  Pick pick{bType, teachingTaskId, ClassTextBookIdOrMyTextBookId, knowledgeModule};
  if (!iSSuiYiXue) {
    if (!task || row >= task->taskInfosArray.size()) return;
    // Task mode sends the chosen task's id with bType "1" and the week record's owner id.
    pick.teachingTaskId = text(task->taskInfosArray[row].teachingTaskId);
    pick.bType = "1";
    pick.ClassTextBookIdOrMyTextBookId = text(task->ClassTextBookIdOrMyTextBookId);
  } else {
    if (!dataSource.is_array() || row >= dataSource.size()) return;
    // iSSuiYiXue mode sends bType "3" and the row's KnowledgeModule.
    pick.bType = "3";
    pick.knowledgeModule = stringValue(valueFor(dataSource[row], "KnowledgeModule"));
  }
  // Next with empty item and freiarbeit ids asks from the chosen task's or module's start, and
  // textBookUnitId stays the current one.
  sendItemRequest(itemFields(pick.bType, pick.ClassTextBookIdOrMyTextBookId, "Next", "", pick.teachingTaskId, "",
                             textBookUnitId, pick.knowledgeModule));
  // The pick waits in pick_ for handleReply to apply it, and a failure drops it. Until then the
  // current task stays active.
  pick_ = pick;
  // The overlay is hidden and detached but kept for the next time the list opens.
  if (custom_) {
    custom_->setHidden(true);
    custom_->removeFromSuperview();
  }
}

void KpTaskItemController::alertView_clickedButtonAtIndex(UIAlertView&, long buttonIndex) {
  // Any button other than the cancel button pops the player.
  if (buttonIndex != 0) backClick();
}
