/*
 * Runs one exam attempt on one screen. viewDidLoad builds the title bar and board through the
 * pager and sends "/Examination/ET" with the fields from examFields. etReplyText turns the reply
 * into a test, counts answers already given, starts the one-second clock and lets the pager build
 * pages as they come near. The right bar button flushes kept answers through KpZAnswerSender, then
 * posts the submit, then openResult pushes the scored result, or waits in resultWhenBack_ while
 * another screen covers this one. Closures capture weak pointers, and the requests_ tickets
 * "paper" and "submit" guard the network callbacks.
 */
#include "training/KpZTrainingViewController.h"

#include <algorithm>
#include <cstdio>

#include "Lib/audio/AudioPlayer.h"
#include "support/KpScreenSlots.h"
#include "classify/KpKeyboardScroller.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSTimer.h"
#include "foundation/NSUserDefaults.h"
#include "media/AVAudioSession.h"
#include "network/EnergyGet.h"
#include "network/KpNetwork.h"
#include "quartz/CAKeyframeAnimation.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"

// A single static shared by every training screen; the pager is handed its address, so two screens
// on the stack (after a redo) move through one playlist position.
int KpZTrainingViewController::playlistIndex = 0;

KpZTrainingViewController::KpZTrainingViewController() {
  KpZGroupPager::Options options;
  // The pager keeps a pointer to the static, which lives for the whole program, so the pointer
  // stays valid after this controller is gone.
  options.playlistIndex = &playlistIndex;
  options.playNotification = "audioplay2";
  options.stopNotification = "audiostop2";
  pager_ = std::make_shared<KpZGroupPager>(options);
}

KpZTrainingViewController::~KpZTrainingViewController() {
  // Drops the "audioplay2"/"audiostop2" observers registered in viewDidLoad and stops the
  // repeating clock, whose block would otherwise keep being scheduled.
  NSNotificationCenter::defaultCenter().removeObserver(this);
  if (time_) time_->invalidate();
}

bool KpZTrainingViewController::musicOn() const {
  // The "switchs" default is read as an int: only 1 means music on, so an absent or other value
  // means off.
  return intValue(NSUserDefaults::standardUserDefaults().objectForKey("switchs")) == 1;
}

int KpZTrainingViewController::currentPage() const { return pager_->currentPage; }

// Each exam kind sends its own set of ids, and a kind not listed sends only Type. For example,
// type "3" gives {ChallengeId, Type: "3"} and also sets where to "wobeitiaozhan", which openResult
// passes on to the result screen.
Value KpZTrainingViewController::examFields() {
  Value f = Value::object();
  if (type == "9") {
    f["WeekIndex"] = weekIndex;
    f["TeachingPlanId"] = teachingPlanId;
  } else if (type == "5") {
    f["TeachingTaskId"] = teachingTaskId;
    f["TeachingTaskItemId"] = teachingTaskItemId;
    f["FreiarbeitId"] = freiarbeitId;
    f["ClassTextBookIdOrMyTextBookId"] = ClassTextBookIdOrMyTextBookId;
  } else if (type == "11") {
    f["KnowledgePointCategory"] = targetId;
    f["QuestionId"] = questionId;
  } else if (type == "1") {
    // The class id comes from the stored user defaults, not from an opening property.
    f["ClassId"] = stringValue(NSUserDefaults::standardUserDefaults().objectForKey("ClassId"));
    f["ToUserId"] = toUserId;
    f["TeachingTaskId"] = teachingTaskId;
    where = "tiaozhan";
  } else if (type == "3") {
    f["ChallengeId"] = ChallengeId;
    where = "wobeitiaozhan";
  } else if (type == "13") {
    f["FreiarbeitId"] = freiarbeitId;
  } else if (type == "7") {
    f["KnowledgePointCategory"] = KnowledgePointCategoryId;
  } else if (type == "15") {
    f["StudentExaminationId"] = StudentExaminationId;
  } else if (type == "17") {
    f["ClassTextBookIdOrMyTextBookId"] = ClassTextBookIdOrMyTextBookId;
    f["TeachingTaskId"] = teachingTaskId;
    directExercise = "17";
  }
  // Type is added after the branch, so every kind, listed or not, carries it.
  f["Type"] = type;
  return f;
}

void KpZTrainingViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // Every closure below captures only `weak`, so UI, timer and network callbacks never keep the
  // screen alive and do nothing once it is gone.
  auto self = this->self();
  std::weak_ptr<KpZTrainingViewController> weak = self;
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  pager_->buildTitleBar(
      view(), [weak] { if (auto s = weak.lock()) s->leftBarButtonClick(); },
      [weak] { if (auto s = weak.lock()) s->rightBarButtonClick(); });
  // A tap anywhere on the view ends editing, which dismisses the keyboard of a blank being typed.
  auto tap = UITapGestureRecognizer::withBlock([weak](const std::shared_ptr<UIGestureRecognizer>&) {
    if (auto s = weak.lock()) s->view()->endEditing(true);
  });
  // Without this, the tap would swallow touches meant for the option buttons, chips and fields
  // under it.
  tap->cancelsTouchesInView = false;
  view()->addGestureRecognizer(tap);
  // A blank being typed into scrolls its page above the keyboard.
  keyboardScroller_ = KpKeyboardScroller::watch(view());
  // The playback category and an active session let listen audio and music play through the shared
  // audio session.
  AVAudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayback);
  AVAudioSession::sharedInstance().setActive(true);

  // Called here for its side effects too: `where` and `directExercise` are set before any result
  // can open.
  const Value fields = examFields();
  // With top "yupian" no board is built, so pager_->diaoView stays empty and buildPages starts the
  // pages at 64 instead of 114.
  if (top != "yupian") pager_->buildBoard(view(), true);
  // Each page change updates the group title and the "n/N" label.
  pager_->onTitles = [weak](int page) { if (auto s = weak.lock()) s->calculateSelectedIndex(page); };
  // Leaving a page stops its listen audio.
  pager_->onLeave = [weak](int) { if (auto s = weak.lock()) s->stop(); };

  // A loading HUD with no message; etReplyText or requestFailed hides it.
  ProgressHUD_Toast::showMessage("", view());
  // A paper may hold many groups: its text is read a group at a time, as pages come near.
  auto ticket = requests_.start("paper");
  // Both the text and the failure callbacks pass through the "paper" ticket's guard before
  // reaching the screen.
  KpNetwork::GETTextWithURL(
      "/Examination/ET", fields,
      ticket.guard([weak](const std::string& text) { if (auto s = weak.lock()) s->etReplyText(text); }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto s = weak.lock()) s->requestFailed();
      }));

  auto& center = NSNotificationCenter::defaultCenter();
  // Observers are keyed by a weak owner of this screen and removed in the destructor.
  center.addObserver(std::weak_ptr<const void>(self), "audioplay2", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->audioPlay2();
  });
  center.addObserver(std::weak_ptr<const void>(self), "audiostop2", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->audioStop2();
  });
  // The playlist starts only when the music switch is on.
  if (musicOn()) pager_->startPlaylist();
}

void KpZTrainingViewController::requestFailed() {
  // Set even on failure, since the flag only tells that the request is over.
  examRequestDone = true;
  ProgressHUD_Toast::hideHUDForView(view());
  ProgressHUD_Toast::showError("加载失败");
}

void KpZTrainingViewController::etReplyText(std::string text) {
  // Text that is not a JSON object yields no test and takes the same failure path as a failed
  // request.
  auto read = KpZTestTrain::initWithReplyText(std::move(text));
  if (!read) return requestFailed();
  const Value& reply = read->reply;
  examRequestDone = true;
  ProgressHUD_Toast::hideHUDForView(view());
  if (!KpReply::succeeded(reply)) {
    ProgressHUD_Toast::showError(valueFor(reply, "message"));
    // A challenge the server refuses (the classmate left the class, the challenge is over) has
    // no test to show: the pupil goes back to where the challenge was chosen.
    if ((type == "1" || type == "3") && navigationController()) {
      navigationController()->popViewControllerAnimated(true);
      return;
    }
    // Other refusals still build the pager; with testTrain_ empty it gets 0 pages.
    buildPages();
    return;
  }
  const Value& data = valueFor(reply, "data");
  // A passage redo shows no test here: the passage screen is pushed without animation, and this
  // screen stays under it in the stack.
  if (boolValue(valueFor(data, "RedoQuestionsDiscourse"))) {
    // The passage page plays a passage; this screen only hands over, the whole reply's data.
    const Value whole = parseJSON(*read->text).value_or(Value());
    auto page = KpScreenSlots::make("KpYuPianController", Value{{"data", valueFor(whole, "data")}});
    if (page && navigationController()) navigationController()->pushViewController(page, false);
    return;
  }
  // With IsShow false the submit button and board pieces are hidden, and leftBarButtonClick then
  // exits without asking.
  viewShouldShow = boolValue(valueFor(data, "IsShow"));
  if (!viewShouldShow) {
    if (pager_->titleRightButton) pager_->titleRightButton->setHidden(true);
    if (pager_->diaoView) pager_->diaoView->setHidden(true);
    if (pager_->redView) pager_->redView->setHidden(true);
  }
  // The group the attempt resumes at, 0-based; a missing value reads as 0.
  const int groupIndex = intValue(valueFor(data, "GroupIndex"));
  // Submitting is possible only once a test has been read.
  if (pager_->titleRightButton) pager_->titleRightButton->setUserInteractionEnabled(true);
  // The test must be stored before countStoredAnswers, which reads it.
  testTrain_ = std::move(read->test);
  countStoredAnswers();
  std::weak_ptr<KpZTrainingViewController> weak = self();
  // Every delivery result from the shared sender comes back through answerEnded; the listener is
  // registered for each successful reply.
  KpZAnswerSender::shared().listen(self(), [weak](const KpZAnswerSender::Delivery& delivery) {
    if (auto s = weak.lock()) s->answerEnded(delivery);
  });
  NSLog("试题: " + testTrain_->title);
  // Starts as "1/N" (for example "1/12"); calculateSelectedIndex rewrites it on each page change.
  pager_->topLabel->setText("1/" + std::to_string(testTrain_->questionGroupListArray.size()));
  // The clock fires at once, so the label shows zero before the first tick.
  startClock();
  // The pages near the group the test resumes at are the ones built first.
  pager_->currentPage = groupIndex;
  buildPages();
  pager_->resumeAt(groupIndex);
}

void KpZTrainingViewController::buildPages() {
  // No test gives 0 pages.
  const std::size_t pages = testTrain_ ? testTrain_->questionGroupListArray.size() : 0;
  // Without the board (a redo from a passage result) the pages start under the title bar.
  const double topY = pager_->diaoView ? 114 : 64;
  std::weak_ptr<KpZTrainingViewController> weak = self();
  // Pages are built as they come near the screen; each is set up as it is built.
  pager_->onPageBuilt = [weak, topY](std::size_t i, const std::shared_ptr<UIViewController>& page) {
    // The page's view is registered with its index, so groupOf can map a tapped control back to
    // its group.
    if (auto s = weak.lock()) s->pageBuilt(i, page->view(), topY);
  };
  // Returns nullptr once the screen is gone, so the pager gets no page.
  pager_->buildPager(view(), topY, pages, [weak](std::size_t i) -> std::shared_ptr<UIView> {
    auto s = weak.lock();
    return s ? s->erJiScrollerViewwithInteger(i) : nullptr;
  });
}

void KpZTrainingViewController::pageBuilt(std::size_t i, const std::shared_ptr<UIView>& page, double topY) {
  // groupOf walks up from a control to this root view to find the page's group.
  pageOfView_[page.get()] = i;
  // A page's scroller is taller than the part of the pager the screen shows: the rest of its
  // content is let scroll up into sight.
  if (auto scroller = std::dynamic_pointer_cast<UIScrollView>(page->viewWithTag(99987))) {
    UIEdgeInsets inset = scroller->contentInset();
    // The bottom inset grows to topY + scroller height − view height and is never lowered. For
    // example, topY 114 with a 667-point scroller in a 667-point view gives at least 114.
    inset.bottom = std::max(inset.bottom, topY + scroller->height() - view()->height());
    scroller->setContentInset(inset);
  }
}

void KpZTrainingViewController::calculateSelectedIndex(int page) {
  // Pages outside the test are ignored, so a late or stray callback changes no label.
  if (!testTrain_ || page < 0 || page >= static_cast<int>(testTrain_->questionGroupListArray.size())) return;
  // groupAt reads the group the first time it is asked for and notes its stored answers.
  const auto& group = groupAt(static_cast<std::size_t>(page));
  // The title and label show the page 1-based: page 0 reads as group 1.
  if (pager_->tiMuLabel) pager_->tiMuLabel->setText(KpZGroupPager::groupTitle(group.questionStemType, page + 1));
  pager_->topLabel->setText(std::to_string(page + 1) + "/" + std::to_string(testTrain_->questionGroupListArray.size()));
}

// ---- Clock

void KpZTrainingViewController::startClock() {
  // Any running clock is invalidated first, so only one timer advances `timer`.
  if (time_) time_->invalidate();
  std::weak_ptr<KpZTrainingViewController> weak = self();
  time_ = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer&) {
    if (auto s = weak.lock()) s->timerVoid();
  });
  // fire runs the block once now instead of waiting a second.
  time_->fire();
}

void KpZTrainingViewController::stopClock() {
  if (time_) time_->invalidate();
  // Dropping the pointer lets later stop or start calls see that no clock is running.
  time_.reset();
}

void KpZTrainingViewController::timerVoid() {
  char text[64];
  // `timer` counts seconds. For example, 3725 shows 01时02分05秒 (3725/3600 = 1, 62 % 60 = 2,
  // remainder 5). It is shown before being increased, and stopClock never resets it, so a
  // restarted clock goes on from where it stopped.
  std::snprintf(text, sizeof text, "%02lld时%02lld分%02lld秒", timer / 3600, (timer / 60) % 60, timer % 60);
  if (pager_->timerLabel) pager_->timerLabel->setText(text);
  ++timer;
}

// ---- Appearing

void KpZTrainingViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto& center = NSNotificationCenter::defaultCenter();
  // The app-wide music stops and this screen's track starts only when music is on;
  // viewWillDisappear reverses both.
  center.postNotificationName("audiostop");
  if (musicOn()) center.postNotificationName("audioplay2");
  pager_->playEffect("ui_click_in");
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  if (pager_->scrollView) {
    // The pager returns to the page it was on. For example, page 2 on a 375-point-wide screen
    // scrolls to x 750.
    pager_->scrollView->setContentOffset(CGPointMake(pager_->currentPage * UIScreen::mainScreen().bounds().size.width, 0));
  }
}

void KpZTrainingViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // A result that openResult held back while another screen covered this one opens now.
  if (resultWhenBack_) openResult();
}

void KpZTrainingViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Stops both the shared audio player and the current page's listen player.
  AudioPlayer::sharedInstance()->stop();
  stop();
  // Hands the music back to the app-wide player only when the switch is on.
  if (musicOn()) {
    auto& center = NSNotificationCenter::defaultCenter();
    center.postNotificationName("audioplay");
    center.postNotificationName("audiostop2");
  }
}

bool KpZTrainingViewController::onTopOfStack() const {
  auto nav = navigationController();
  // Compares raw pointers: true only when this instance is the top of its stack.
  return nav && nav->topViewController().get() == this;
}

void KpZTrainingViewController::audioPlay2() {
  // After a redo two training screens exist; only the one on top plays.
  if (onTopOfStack()) pager_->playTrack();
}

// Every training screen stops its track on "audiostop2", whether or not it is on top.
void KpZTrainingViewController::audioStop2() { pager_->stopTrack(); }

// ---- Exit and submit

void KpZTrainingViewController::leftBarButtonClick() {
  auto nav = navigationController();
  if (!nav) return;
  // Shows the navigation bar again, which viewWillAppear hid, before popping.
  auto popToSecond = [](const std::shared_ptr<UINavigationController>& n) {
    n->setNavigationBarHidden(false);
    const auto& stack = n->viewControllers();
    // The second screen of the stack, or the one below this screen when the stack is shorter.
    if (stack.size() < 2) return;
    // A stack of 2 pops to index min(1, 0) = 0, the root; a stack of 5 pops to index 1. A stack
    // shorter than 2 is left alone.
    n->popToViewController(stack[std::min<std::size_t>(1, stack.size() - 2)], true);
  };
  // No confirmation is asked while the board is hidden or before a test is read.
  if (!viewShouldShow || !testTrain_) {
    stopClock();
    popToSecond(nav);
    return;
  }
  std::weak_ptr<KpZTrainingViewController> weak = self();
  auto alert = UIAlertController::alertControllerWithTitle("友情提示", "确定要退出练习吗?", UIAlertControllerStyle::Alert);
  alert->addAction(UIAlertAction::actionWithTitle("返回", UIAlertActionStyle::Cancel));
  alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default, [weak, popToSecond](const auto&) {
    auto s = weak.lock();
    if (!s) return;
    s->stopClock();
    auto n = s->navigationController();
    if (!n) return;
    // With where "suiyixue" only this screen is popped; any other value goes back to the second
    // screen.
    if (s->where == "suiyixue") {
      n->popViewControllerAnimated(true);
    } else {
      popToSecond(n);
    }
  }));
  presentViewController(alert, true);
}

void KpZTrainingViewController::rightBarButtonClick() {
  // Taps are ignored while a submit runs, after the attempt was closed on another device, and
  // while another alert is shown.
  if (!testTrain_ || closedElsewhere_ || requests_.onItsWay("submit") || presentedViewController()) return;
  const long long k = testTrain_->totalQuestions;
  // k is the count of unanswered questions. For example, k = 3 asks "你还有3题未答"; k = 0 asks plainly.
  const std::string title = k != 0 ? "你还有" + std::to_string(k) + "题未答" : "是否要提交？";
  auto alert = UIAlertController::alertControllerWithTitle(title, k != 0 ? "还要提交吗" : "", UIAlertControllerStyle::Alert);
  std::weak_ptr<KpZTrainingViewController> weak = self();
  alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel));
  alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default, [weak](const auto&) {
    if (auto s = weak.lock()) s->submitConfirmed();
  }));
  presentViewController(alert, true);
}

void KpZTrainingViewController::submitConfirmed() {
  // Checked again, because the state may have changed while the alert was up.
  if (!testTrain_ || closedElsewhere_ || requests_.onItsWay("submit")) return;
  // Stays disabled until `failed` enables it again or the result opens.
  pager_->titleRightButton->setEnabled(false);
  stopClock();
  // Kept answers go first, which may take up to the client's time-out: the pupil sees it working.
  ProgressHUD::showHUDAddedTo(view(), true);
  std::weak_ptr<KpZTrainingViewController> weak = self();
  // Any failure hides the HUD, shows the message (a default when it is empty) and restarts the
  // clock, so the pupil can try again.
  auto failed = [weak](const Value& message) {
    auto s = weak.lock();
    if (!s) return;
    ProgressHUD::hideAllHUDsForView(s->view(), true);
    const std::string text = stringValue(message);
    ProgressHUD_Toast::showError(text.empty() ? Value("提交失败") : message);
    s->pager_->titleRightButton->setEnabled(true);
    s->startClock();
  };
  // Answers that did not reach the server go first: it scores what it has stored.
  auto flushed = requests_.start("submit");
  KpZAnswerSender::shared().flush(flushed.guard([weak, failed](bool delivered, const std::string& why) {
    auto s = weak.lock();
    if (!s || s->closedElsewhere_) return;
    // An answer that could not be delivered stops the submit, and the server is never asked to
    // score.
    if (!delivered) return failed(why.empty() ? Value("提交失败") : Value(why));
    // A second "submit" ticket covers the scoring POST itself.
    auto ticket = s->requests_.start("submit");
    KpNetwork::POSTWithURL(
        "/Examination/SubmitStudentExamination", Value{{"studentExaminationId", s->testTrain_->studentExaminationId}},
        ticket.guard([weak, failed](const Value& reply) {
          auto s = weak.lock();
          if (!s || s->closedElsewhere_) return;
          // Only a reply read as succeeded under KpReply::Reading::IsOne counts; anything else
          // goes to `failed` with the reply's message.
          if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) return failed(valueFor(reply, "message"));
          ProgressHUD::hideAllHUDsForView(s->view(), true);
          ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
          s->openResult();
        }),
        ticket.guard([failed](const Value&, const std::string&) { failed("提交失败"); }));
  }));
}

void KpZTrainingViewController::openResult() {
  // Cleared first, so the result opens at most once per call that gets through.
  resultWhenBack_ = false;
  auto nav = navigationController();
  if (nav) {
    const auto& stack = nav->viewControllers();
    // A reply that comes after the screen has left its stack opens nothing; one that comes while
    // the pupil looks at another screen over it waits until this one shows again.
    const bool inStack = std::find(stack.begin(), stack.end(), self()) != stack.end();
    if (inStack && !onTopOfStack()) {
      resultWhenBack_ = true;
      return;
    }
    // A screen that is no longer in the stack pushes nothing but still refreshes energy below.
    if (inStack) {
      auto result = KpScreenSlots::make("KpZTrainResultViewController",
                                        Value{{"where", where},
                                              {"studentExaminationId", testTrain_->studentExaminationId},
                                              {"weekIndex", weekIndex},
                                              {"directExercise", directExercise},
                                              {"teachingPlanId", teachingPlanId}});
      if (result) nav->pushViewController(result, true);
    }
  }
  // Energy is fetched in every case that does not wait, whether or not a result was pushed.
  EnergyGet::sharedInstance().getEnergy();
}

void KpZTrainingViewController::submittedElsewhere() {
  // The same pupil submitted this attempt on another device: nothing more is taken; its result is
  // what the server scored.
  closedElsewhere_ = true;
  stopClock();
  if (pager_->titleRightButton) pager_->titleRightButton->setEnabled(false);
  // Any open alert (exit, submit or stop sheet) is closed without animation before the result
  // opens.
  if (presentedViewController()) dismissViewControllerAnimated(false);
  ProgressHUD::hideAllHUDsForView(view(), true);
  ProgressHUD_Toast::showError("这次练习已在其他设备上提交");
  openResult();
}

// ---- Coin

void KpZTrainingViewController::bezierPathAnimitionWithRect(const std::shared_ptr<UIView>& control) {
  // No coin flies while the board is hidden.
  if (!viewShouldShow || !control) return;
  const double W = UIScreen::mainScreen().bounds().size.width;
  // The centre of the control, converted into this view's coordinates, is the coin's start.
  const CGPoint centre = control->convertPointToView(
      CGPointMake(control->bounds().size.width / 2, control->bounds().size.height / 2), view());
  const CGPoint start = CGPointMake(centre.x, centre.y);
  auto coin = CALayer::layer();
  coin->setContents(UIImage::imageNamed("coinz"));
  // The coin is 20×25 points, centred on the start point.
  coin->setFrame(CGRectMake(start.x - 10, start.y - 12.5, 20, 25));
  coin->setOpacity(1);
  view()->layer()->addSublayer(coin);
  // When the board or its energy image is missing, the coin flies to y 79 (44 + 35).
  double endY = 44 + 70 / 2.0;
  if (pager_->diaoView && pager_->energyImageView) {
    endY = pager_->diaoView->y() + pager_->energyImageView->y() + pager_->energyImageView->height() / 2;
  }
  const CGPoint end = CGPointMake(W / 2, endY);
  auto path = UIBezierPath::bezierPath();
  path->moveToPoint(start);
  // The control point lies a third of the way between x 30 and the centre (x 82.5 on a 375-point
  // screen), 130 points above the vertical midpoint, so the coin arcs upward.
  path->addQuadCurveToPoint(end, CGPointMake((W / 2 - 30) / 3 + 30, start.y + (end.y - start.y) / 2 - 130));
  auto flight = CAKeyframeAnimation::animationWithKeyPath("position");
  flight->path = path->CGPath();
  flight->duration = 0.8;
  flight->timingFunction = kCAMediaTimingFunctionEaseIn;
  // With these two settings the coin stays at the end point instead of jumping back, until it is
  // removed.
  flight->removedOnCompletion = false;
  flight->fillMode = kCAFillModeForwards;
  coin->addAnimation(flight, "buy");
  std::weak_ptr<CALayer> weakCoin = coin;
  // A one-shot timer removes the coin 1 second later, just after the 0.8-second flight.
  NSTimer::scheduledTimerWithTimeInterval(1.0, false, [weakCoin](NSTimer&) {
    if (auto c = weakCoin.lock()) c->removeFromSuperlayer();
  });
}
