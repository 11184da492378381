/*
 * The study-planning screen is built in code under a nib name. registerNib registers a builder
 * that places the twelve kButtons entries in two columns on a patterned background and wires each
 * one to its member action. initWithNibName registers the builder and records the name that
 * loadView loads. Each action turns a course code into a page URL on the personal centre's web
 * base, and showOverlay lays a PlanWebView with that URL over the view on the next main-queue
 * turn. The navigation bar gets a back button. Appearing plays a sound and makes the bar opaque;
 * disappearing makes it translucent again.
 */
#include "accounts/KpStudyPlanController.h"

#include "accounts/Kp_PersonController.h"
#include "accounts/PlanWebView.h"
#include "Lib/audio/KpScreenSound.h"
#include "foundation/NSRunLoop.h"
#include "net/HTTPRequestSerializer.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

namespace {

using Action = void (KpStudyPlanController::*)(const std::shared_ptr<UIButton>&);

// Pairs a button title with the member function its tap calls; the entry's index in kButtons fixes
// the button's place in the grid.
struct PlanButton {
  const char* title;
  Action action;
};

// Laid out in this order, two per row: entry i goes to column i % 2 and row i / 2, so the twelve
// entries fill six rows.
const PlanButton kButtons[] = {
    {"语言适应", &KpStudyPlanController::showLanguageAjustView},
    {"基础一级", &KpStudyPlanController::showLevel11},
    {"基础二级", &KpStudyPlanController::showLevel12},
    {"基础三级", &KpStudyPlanController::showLevel14},
    {"基础四级", &KpStudyPlanController::showLevel13},
    {"三年级", &KpStudyPlanController::showPrimary},
    {"四年级", &KpStudyPlanController::showMiddle1},
    {"五年级", &KpStudyPlanController::showMiddle2},
    {"六年级", &KpStudyPlanController::showMiddle3},
    {"七年级", &KpStudyPlanController::showMiddle4},
    {"八年级", &KpStudyPlanController::showMiddle5},
    {"学习机器人", &KpStudyPlanController::showRobot},
};

}  // namespace

void KpStudyPlanController::registerNib() {
  // Runs before the early return, so the overlay nib is asked for on every call, even when this
  // screen's nib already exists.
  PlanWebView::registerNib();
  // Registers only once: later calls keep the first builder.
  if (UINib::hasNib("KpStudyPlanController")) return;
  UINib::registerNib("KpStudyPlanController", [](const std::shared_ptr<void>& owner) {
    // The owner is whatever loadNibNamed was given. With a null owner the buttons are still built
    // but get no targets (see the check below).
    auto vc = std::static_pointer_cast<KpStudyPlanController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = UIView::create(screen);
    root->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("back_02")));
    // Two columns with 20-point gaps at both sides and between them: on a 375-wide screen w = (375
    // - 60) / 2 = 157.5.
    const double w = (screen.size.width - 60) / 2;
    int i = 0;
    for (const auto& b : kButtons) {
      auto button = UIButton::buttonWithType(UIButtonType::Custom);
      // Example: entry 5 sits at x = 20 + 1 * (157.5 + 20) = 197.5 and y = 20 + 2 * 60 = 140. Rows
      // step 60 points for buttons 44 high.
      button->setFrame(CGRectMake(20 + (i % 2) * (w + 20), 20 + (i / 2) * 60, w, 44));
      button->setTitle(b.title, UIControlStateNormal);
      button->setBackgroundImage(UIImage::imageNamed("09d"), UIControlStateNormal);
      if (vc) button->addTarget(vc, b.action, UIControlEventTouchUpInside);
      root->addSubview(button);
      ++i;
    }
    // The single root view is the one loadView takes as the screen's view.
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<KpStudyPlanController> KpStudyPlanController::initWithNibName(const std::string& nibName) {
  // Registers before recording the name, so loadView finds the builder.
  registerNib();
  auto vc = std::make_shared<KpStudyPlanController>();
  vc->nibName_ = nibName;
  return vc;
}

void KpStudyPlanController::loadView() {
  // Passes this controller as owner, so the builder wires the buttons to its actions.
  auto views = UINib::loadNibNamed(nibName_, std::static_pointer_cast<void>(self()));
  // An unregistered name yields no views, and UIViewController's own loadView is used instead.
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void KpStudyPlanController::viewDidLoad() {
  UIViewController::viewDidLoad();
  initNavigationBar();
  automaticallyAdjustsScrollViewInsets = false;
}

void KpStudyPlanController::initNavigationBar() {
  setTitle("学习规划");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 32, 32));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &KpStudyPlanController::goBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void KpStudyPlanController::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void KpStudyPlanController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Keeps the player in `player`. The bar turns opaque only when a player came back.
  player = KpScreenSound::play("ui_click_in");
  if (player) {
    if (auto nav = navigationController()) nav->navigationBar()->translucent = false;
  }
}

void KpStudyPlanController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Sets translucency back whether or not viewWillAppear turned it off.
  if (auto nav = navigationController()) nav->navigationBar()->translucent = true;
}

std::string KpStudyPlanController::courseTypeURL(const std::string& code) {
  // Example: the code "bljs_jyb_1" gives <web base>/CMS/ClassTypeInfo?ename=bljs_jyb_1, with any
  // character the query can't carry percent-escaped.
  return Kp_PersonController::webBaseURL() + "/CMS/ClassTypeInfo?ename=" + HTTPRequestSerializer::percentEncode(code);
}

std::string KpStudyPlanController::learningRobotURL() { return Kp_PersonController::webBaseURL() + "/CMS/learningRobotList"; }

void KpStudyPlanController::showOverlay(const std::string& url, bool boundsFrame) {
  // Holds the controller weakly: if it is gone when the block runs, nothing is shown.
  std::weak_ptr<KpStudyPlanController> weak = self();
  dispatch_async_main([weak, url, boundsFrame] {
    auto self = weak.lock();
    if (!self) return;
    // The last view of the overlay nib must be a PlanWebView; anything else, or no views at all,
    // shows nothing.
    auto views = UINib::loadNibNamed("PlanWebView", std::static_pointer_cast<void>(self));
    auto overlay = views.empty() ? nullptr : std::dynamic_pointer_cast<PlanWebView>(views.back());
    if (!overlay) return;
    auto v = self->view();
    // With boundsFrame the overlay takes the view's bounds, origin included. Otherwise it sits at
    // (0, 0) with the view's width and height.
    overlay->setFrame(boundsFrame ? v->bounds() : CGRectMake(0, 0, v->width(), v->height()));
    overlay->url = url;
    v->addSubview(overlay);
  });
}

// Course pages use the frame at origin zero.
void KpStudyPlanController::showWebViewWithSpace(const std::string& code) { showOverlay(courseTypeURL(code), false); }

// Each course button passes a fixed code string to showWebViewWithSpace.
void KpStudyPlanController::showLanguageAjustView(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_yuyanshiying"); }
void KpStudyPlanController::showLevel11(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_jyb_1"); }
void KpStudyPlanController::showLevel12(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_jyb_2"); }
void KpStudyPlanController::showLevel14(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_jyb_3"); }
void KpStudyPlanController::showLevel13(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_jyb_4"); }
void KpStudyPlanController::showPrimary(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bjjs_sanjiban"); }
void KpStudyPlanController::showMiddle1(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_sijiban"); }
void KpStudyPlanController::showMiddle2(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_wunianji"); }
void KpStudyPlanController::showMiddle3(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_liunianji"); }
void KpStudyPlanController::showMiddle4(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_qinianji"); }
void KpStudyPlanController::showMiddle5(const std::shared_ptr<UIButton>&) { showWebViewWithSpace("bljs_banianji"); }
// The robot list needs no code and takes the view's bounds as its frame.
void KpStudyPlanController::showRobot(const std::shared_ptr<UIButton>&) { showOverlay(learningRobotURL(), true); }
