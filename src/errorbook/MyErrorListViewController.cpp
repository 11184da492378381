/*
 * Runs the wrong-question browser's life cycle around a KpZGroupPager. The constructor sets up the
 * pager with the shared static playlistIndex, the "audioplay3"/"audiostop3" notifications and no
 * submit button. viewDidLoad posts the fields for `type` and observes those notifications.
 * listReply keeps the parsed test, and buildPages makes one page per group, opening at the reply's
 * GroupIndex. viewWillAppear builds the title bar and board on the first appearance only and
 * restores the page offset on each one, while the appearance calls stop or resume the other
 * screens' background sounds.
 */
#include "errorbook/MyErrorListViewController.h"

#include "circleloading/CircleLoadingView.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "media/AVAudioSession.h"
#include "network/KpNetwork.h"
#include "exam/KpZGroupPager.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIImageView.h"
#include "network/KpReply.h"

// Static, so the playlist position carries over from one instance of this screen to the next.
int MyErrorListViewController::playlistIndex = 0;

MyErrorListViewController::MyErrorListViewController() {
  KpZGroupPager::Options options;
  options.playlistIndex = &playlistIndex;
  options.playNotification = "audioplay3";
  options.stopNotification = "audiostop3";
  options.submitButton = false;
  options.counterFontSize = 12;
  pager_ = std::make_shared<KpZGroupPager>(options);
}

// Drops the two observers that viewDidLoad registered with this object as owner.
MyErrorListViewController::~MyErrorListViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

int MyErrorListViewController::currentPage() const { return pager_->currentPage; }

bool MyErrorListViewController::musicOn() const {
  // Music counts as on only when the stored "switchs" value reads as 1.
  return intValue(NSUserDefaults::standardUserDefaults().objectForKey("switchs")) == 1;
}

Value MyErrorListViewController::requestFields() const {
  Value f = Value::object();
  // Each type sends its own ids: "3" a knowledge point, "2" a day and question, "4" and "5" a
  // test. Any other type sends only Type.
  if (type == "3") {
    f["KnowledgePointCategoryId"] = knowledgepointid;
  } else if (type == "2") {
    f["ErrorDateTime"] = errortime;
    f["StudentExaminationQuestionId"] = studentExaminationQuestionId;
  } else if (type == "4") {
    f["StudentExaminationId"] = StudentExaminationId;
    f["KnowledgePointCategoryId"] = knowledgepointid;
    f["StudentExaminationQuestionId"] = studentExaminationQuestionId;
  } else if (type == "5") {
    f["StudentExaminationId"] = StudentExaminationId;
    f["StudentExaminationQuestionId"] = studentExaminationQuestionId;
  }
  f["Type"] = type;
  return f;
}

std::string MyErrorListViewController::groupTitle(long long stemType, long n, bool buildingFirstPage) {
  const char* kind = "";
  // For stem type 13 on page 3 the title is "3.完形填空", but while page 0 is being built it is "1."
  // with no kind name.
  if (stemType == 5) kind = "听力题";
  else if (stemType == 7) kind = "阅读理解";
  else if (!buildingFirstPage && stemType == 13) kind = "完形填空";
  else if (!buildingFirstPage && stemType == 17) kind = "语法填空";
  return std::to_string(n) + "." + kind;
}

void MyErrorListViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  std::weak_ptr<MyErrorListViewController> weak = self;
  // Set once: each call adds a layer, which would cover the title bar after a return.
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  AVAudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayback);
  AVAudioSession::sharedInstance().setActive(true);
  CircleLoadingView::showInView(view(), "", true);
  const Value fields = requestFields();
  CircleLoadingView::showInView(view(), "", true);
  // Both callbacks are wrapped by a ticket from requests_, and each locks a weak pointer, so a
  // reply that arrives after the screen is gone does nothing.
  auto ticket = requests_.start("list");
  KpNetwork::POSTWithURL(
      "/Examination/ShowStudentExaminationQuestionList", fields,
      ticket.guard([weak](const Value& reply) { if (auto s = weak.lock()) s->listReply(reply); }),
      ticket.guard([weak](const Value&, const std::string&) {
        NSLog("请求失败");
        auto s = weak.lock();
        if (!s) return;
        // On failure no pages are built: the loading circle is hidden and a toast is shown.
        s->requestDone = true;
        CircleLoadingView::hideInView(s->view(), true);
        ProgressHUD_Toast::showError("加载失败");
      }));
  auto& center = NSNotificationCenter::defaultCenter();
  center.addObserver(std::weak_ptr<const void>(self), "audioplay3", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->pager_->playTrack();
  });
  center.addObserver(std::weak_ptr<const void>(self), "audiostop3", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->pager_->stopTrack();
  });
  // With music on, the playlist starts here at once; viewWillAppear also posts "audioplay3".
  if (musicOn()) pager_->startPlaylist();
}

void MyErrorListViewController::listReply(const Value& reply) {
  // Pages are built whether or not the reply succeeded. On failure testTrain_ stays empty and the
  // pager gets zero pages.
  requestDone = true;
  CircleLoadingView::hideInView(view(), true);
  if (KpReply::succeeded(reply)) {
    const Value& data = valueFor(reply, "data");
    // GroupIndex is the page to open on; buildPages checks it against the group count.
    pager_->currentPage = intValue(valueFor(data, "GroupIndex"));
    // A data value that is not an object is parsed as an empty object.
    testTrain_ = KpZTestTrain::initWithDictionary(data.is_object() ? data : Value::object());
    testGroup_ = testTrain_->questionGroupListArray.empty() ? nullptr : &testTrain_->questionGroupListArray.front();
    if (pager_->topLabel) pager_->topLabel->setText("1/" + std::to_string(testTrain_->questionGroupListArray.size()));
  } else {
    ProgressHUD_Toast::showError(valueFor(reply, "message"));
  }
  buildPages();
}

void MyErrorListViewController::buildPages() {
  const std::size_t pages = testTrain_ ? testTrain_->questionGroupListArray.size() : 0;
  std::weak_ptr<MyErrorListViewController> weak = self();
  pager_->onTitles = [weak](int page) { if (auto s = weak.lock()) s->calculateSelectedIndex(page); };
  pager_->buildPager(view(), 114, pages, [weak](std::size_t i) -> std::shared_ptr<UIView> {
    auto s = weak.lock();
    return s ? s->erJiScrollerViewwithInteger(i) : nullptr;
  });
  const int page = pager_->currentPage;
  // Page 0 and any index out of range open at the start. A GroupIndex of 4 with 3 groups resets to
  // 0, while 2 scrolls to x = 2 × screen width and sets that group's titles.
  if (page > 0 && page < static_cast<int>(pages)) {
    pager_->scrollView->setContentOffset(CGPointMake(page * UIScreen::mainScreen().bounds().size.width, 0));
    calculateSelectedIndex(page);
  } else {
    pager_->currentPage = 0;
  }
}

void MyErrorListViewController::calculateSelectedIndex(int page) {
  if (!testTrain_ || page < 0 || page >= static_cast<int>(testTrain_->questionGroupListArray.size())) return;
  const auto& group = testTrain_->questionGroupListArray[static_cast<std::size_t>(page)];
  if (pager_->tiMuLabel) pager_->tiMuLabel->setText(groupTitle(group.questionStemType, page + 1, false));
  if (pager_->topLabel) {
    pager_->topLabel->setText(std::to_string(page + 1) + "/" + std::to_string(testTrain_->questionGroupListArray.size()));
  }
  testGroup_ = &group;
}

void MyErrorListViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto& center = NSNotificationCenter::defaultCenter();
  center.postNotificationName("audiostop");
  center.postNotificationName("audiostop2");
  if (musicOn()) center.postNotificationName("audioplay3");
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  // The title bar and board are built on the first appearance only; a return from a pushed screen
  // would otherwise add them a second time.
  if (!appeared_) {
    appeared_ = true;
    std::weak_ptr<MyErrorListViewController> weak = self();
    pager_->buildTitleBar(view(), [weak] { if (auto s = weak.lock()) s->leftBarButtonClick(); }, nullptr);
    pager_->buildBoard(view(), false);
  }
  pager_->playEffect("ui_click_in");
  const std::size_t groups = testTrain_ ? testTrain_->questionGroupListArray.size() : 0;
  if (pager_->scrollView) {
    view()->bringSubviewToFront(pager_->scrollView);
    // Each appearance puts the pager back on currentPage: page 2 on a 375-point screen is offset
    // 750.
    pager_->scrollView->setContentOffset(CGPointMake(pager_->currentPage * UIScreen::mainScreen().bounds().size.width, 0));
  }
  // Before the reply arrives the group count is 0, so this reads "1/0".
  pager_->topLabel->setText(std::to_string(pager_->currentPage + 1) + "/" + std::to_string(groups));
  if (pager_->titleView) view()->bringSubviewToFront(pager_->titleView);
}

void MyErrorListViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // With music off nothing is posted. With it on, the "audioplay" sound resumes and the
  // "audiostop2" and "audiostop3" notifications are posted.
  if (!musicOn()) return;
  auto& center = NSNotificationCenter::defaultCenter();
  center.postNotificationName("audioplay");
  center.postNotificationName("audiostop2");
  center.postNotificationName("audiostop3");
}

void MyErrorListViewController::leftBarButtonClick() {
  auto nav = navigationController();
  if (!nav) return;
  // Pops first, then shows the navigation bar that viewWillAppear hid.
  nav->popViewControllerAnimated(true);
  nav->setNavigationBarHidden(false);
}
