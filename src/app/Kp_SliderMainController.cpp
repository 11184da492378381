/*
 * Stacks three layers: a background picture, the side menu and, in front, the main tab screen as a
 * child. The pan and the show/hide animations move the main view with a horizontal transform
 * between 0 and 0.75 of the screen width. followWithMenu moves the menu by a third of that, and
 * the background is unhidden while the main view is aside. replaceMainController swaps the child
 * but keeps the selected tab, and menu selections come back through sliderDidselected.
 */
#include "app/Kp_SliderMainController.h"

#include "app/AppDelegate.h"
#include "app/Kp_MainController.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "network/EnergyGet.h"
#include "network/KpRequestOwner.h"
#include "support/KpCredentialStore.h"
#include "support/KpScreenSlots.h"
#include "support/KpUserRecord.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {
double screenWidth() { return UIScreen::mainScreen().bounds().size.width; }
}  // namespace

void Kp_SliderMainController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto v = view();
  const CGRect screen = UIScreen::mainScreen().bounds();
  // 1. Layer 0: the background.
  auto background = UIImageView::create(CGRectMake(0, 0, screen.size.width, screen.size.height));
  background->setImage(UIImage::imageNamed("backView"));
  background->setUserInteractionEnabled(true);
  background->setHidden(true);  // under the main view until the menu opens
  backgroundView = background;
  v->addSubview(background);
  v->setBackgroundColor(UIColor::yellowColor());

  // 2. Layer 1: the menu, resting a quarter of the width to the left.
  auto menu = Kp_SliderView::sharedInstance(v->bounds());
  // Fully open, the menu's translation is 0.75·w / 3 = w/4, which cancels this offset.
  menu->setX(-v->width() / 4);
  sliderView = menu;
  menu->delegate = self();
  v->addSubview(menu);
  menu->setupheadView();

  // 3. The pan.
  addRecognizer();
  // 4. Layer 2: the main tab screen.
  addMainViewController();

  // 5. Notifications.
  auto self = this->self();
  std::weak_ptr<Kp_SliderMainController> weak = self;
  auto& center = NSNotificationCenter::defaultCenter();
  // Observers capture a weak pointer, so a late notification does nothing.
  center.addObserver(std::weak_ptr<const void>(self), "slideaction", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->getSlideAction();
  });
  center.addObserver(std::weak_ptr<const void>(self), "hideslideaction", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->hideslideViewAction();
  });
}

void Kp_SliderMainController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The navigation bar is hidden only while the shell is showing and comes back when another
  // screen covers it.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void Kp_SliderMainController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void Kp_SliderMainController::addRecognizer() {
  auto pan = UIPanGestureRecognizer::initWithTarget(self(),
                                                    &Kp_SliderMainController::didPanEvent);
  view()->addGestureRecognizer(pan);
}

std::shared_ptr<UIView> Kp_SliderMainController::mainView() const { return mainVC ? mainVC->view() : nullptr; }

void Kp_SliderMainController::addMainViewController() { replaceMainController(true); }

void Kp_SliderMainController::addMainViewForHasNoData() { replaceMainController(false); }

void Kp_SliderMainController::replaceMainController(bool hasNoData) {
  // The set changes its first tab only: a user on another tab (the class, say, opened while the
  // plan's first reply was on its way) stays on it.
  const int selected = mainVC ? mainVC->selectedIndex() : 0;
  if (mainVC) {
    mainVC->removeFromParentViewController();
    mainVC->view()->removeFromSuperview();
    mainVC.reset();
  }
  // Stored before the new controller is made, because its viewDidLoad reads hasNoData to choose
  // the tab set.
  if (auto app = AppDelegate::APP()) app->hasNoData = hasNoData;
  mainVC = std::make_shared<Kp_MainController>();
  addChildViewController(mainVC);
  view()->addSubview(mainVC->view());
  mainVC->didMoveToParentViewController(self());
  // showTab also moves the bottom bar's highlight to the kept tab.
  if (selected > 0) mainVC->showTab(selected);
}

void Kp_SliderMainController::showBackground(bool shown) {
  if (auto background = backgroundView.lock()) background->setHidden(!shown);
}

void Kp_SliderMainController::followWithMenu() {
  auto menu = sliderView.lock();
  auto main = mainView();
  // For example, a main view moved 300 moves the menu 100.
  if (menu && main) menu->setTtx(main->ttx() / 3);
}

void Kp_SliderMainController::setMainSubviewsInteractive(bool on) {
  auto main = mainView();
  if (!main) return;
  // Only the subviews are switched, so while the menu is open the main view itself still gets its
  // tap that closes the menu.
  for (const auto& sub : main->subviews()) sub->setUserInteractionEnabled(on);
}

void Kp_SliderMainController::didPanEvent(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
  auto main = mainView();
  if (!pan || !main) return;
  const double w = screenWidth();
  // This is the translation since the last callback; resetting it below makes each call apply just
  // the increment.
  const CGPoint t = pan->translationInView(main);
  main->setTransform(CGAffineTransformTranslate(main->transform(), t.x, 0));
  showBackground(true);
  followWithMenu();
  pan->setTranslation(CGPointMake(0, 0), main);

  // Clamps to between 0 and 0.75·w. For example, with w = 400, a ttx of 320 is set back to 300.
  const CGAffineTransform own = view()->transform();
  if (main->ttx() > 0.75 * w) {
    main->setTransform(CGAffineTransformTranslate(own, 0.75 * w, 0));
    followWithMenu();
  } else if (main->ttx() < 0) {
    main->setTransform(own);
    followWithMenu();
  }
  if (pan->state() == UIGestureRecognizerState::Ended) slideViewAction();
}

void Kp_SliderMainController::slideViewAction() {
  auto main = mainView();
  if (!main) return;
  // Uses the frame's x, which includes the translation. For example, with w = 400, x 220 opens the
  // menu and x 180 closes it.
  if (main->x() > 0.5 * screenWidth()) {
    showslideViewAction();
  } else {
    hideslideViewAction();
  }
}

void Kp_SliderMainController::showslideViewAction() {
  // Asks for the energy each time the menu is opened, before the animation runs.
  EnergyGet::sharedInstance().getEnergy();
  auto main = mainView();
  if (!main) return;
  const CGAffineTransform target = CGAffineTransformTranslate(view()->transform(), 0.75 * screenWidth(), 0);
  showBackground(true);
  std::weak_ptr<Kp_SliderMainController> weak = self();
  // The weak capture makes an animation that runs after the controller is gone do nothing.
  UIView::animateWithDuration(0.2, [weak, target] {
    auto s = weak.lock();
    if (!s || !s->mainView()) return;
    s->mainView()->setTransform(target);
    s->setMainSubviewsInteractive(false);
    s->followWithMenu();
  });
}

void Kp_SliderMainController::hideslideViewAction() {
  std::weak_ptr<Kp_SliderMainController> weak = self();
  UIView::animateWithDuration(0.2, [weak] {
    auto s = weak.lock();
    if (!s || !s->mainView()) return;
    s->mainView()->setTransform(CGAffineTransformIdentity);
    s->setMainSubviewsInteractive(true);
    s->followWithMenu();
  }, [weak](bool) {
    // Closed (and not opened again meanwhile): the main view covers the background again.
    auto s = weak.lock();
    if (s && s->mainView() && s->mainView()->ttx() == 0) s->showBackground(false);
  });
}

void Kp_SliderMainController::getSlideAction() {
  auto main = mainView();
  if (main && main->x() > 0.5 * screenWidth()) {
    hideslideViewAction();
  } else {
    showslideViewAction();
  }
}

std::string Kp_SliderMainController::helpPageURL() {
  auto& s = Settings::shared();
  // The scheme falls back to "http" when the setting is absent.
  return s.string("api.scheme", "http") + "://" + s.string("api.host") + "/Help/Index";
}

void Kp_SliderMainController::sliderDidselected(const NSIndexPath& indexPath) {
  auto nav = navigationController();
  std::shared_ptr<UIViewController> next;
  // These cases follow the row order of kRows in Kp_SliderView; the avatar tap arrives as row 4.
  // Row 5 logs out instead of pushing a screen.
  switch (indexPath.row()) {
    case 0:
      next = KpScreenSlots::make("Kp_StudyCountController");
      break;
    case 1:
      next = KpScreenSlots::make("MyEasyErrorKonwLedgeViewController");
      break;
    case 2:
      next = KpScreenSlots::make("Kp_ErrorBookController");
      break;
    case 3:
      next = KpScreenSlots::make("Kp_UIWebViewController", Value{{"url", helpPageURL()}});
      break;
    case 4:
      next = KpScreenSlots::make("Kp_PersonController");
      break;
    case 5:
      logOut();
      return;
    default:
      return;
  }
  // If the screen is missing or there is no navigation controller, nothing happens.
  if (next && nav) nav->pushViewController(next, true);
}

void Kp_SliderMainController::clearStoredLogin() {
  // What the leaving user's requests would still store or show ends here.
  KpRequestOwner::beginSession();
  auto& defaults = NSUserDefaults::standardUserDefaults();
  for (const char* key : {"KpuserInfo", KpUserRecord::kTagKey, "loginType", "adressName", "regionCode"})
    defaults.removeObjectForKey(key);
  // A non-object record is replaced with an empty object so that the Password field can still be
  // written.
  Value record = defaults.objectForKey("KploginInfo");
  if (!record.is_object()) record = Value::object();
  // The record never holds the password; what is logged names the account only.
  NSLog("退出登录: " + stringValue(valueFor(record, "UserName")));
  // The rest of the record, UserName included, is kept; only the password field is blanked.
  record["Password"] = "";
  defaults.setObject(record, "KploginInfo");
  KpCredentialStore::shared().removeLoginPassword();
}

void Kp_SliderMainController::logOut() {
  auto alert = UIAlertController::alertControllerWithTitle("提示", "你确定要退出吗?", UIAlertControllerStyle::Alert);
  alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default, [](const std::shared_ptr<UIAlertAction>&) {
    // Stored login is cleared before the identity-selection screen becomes the root.
    clearStoredLogin();
    auto root = UINavigationController::initWithRootViewController(KpScreenSlots::make("Kp_identitySelectController"));
    // The key window is used first, and the app delegate only when there is no key window.
    if (auto key = UIApplication::sharedApplication().keyWindow()) {
      key->setRootViewController(root);
    } else if (auto app = AppDelegate::APP()) {
      app->setRootViewController(root);
    }
  }));
  // A null handler means Cancel only closes the alert.
  alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, nullptr));
  presentViewController(alert, true);
}

void Kp_SliderMainController::identity() {
  std::weak_ptr<Kp_SliderMainController> weak = self();
  UIView::animateWithDuration(0.25, [weak] {
    // Resets the shell view's own transform, not the main view's.
    if (auto s = weak.lock()) s->view()->setTransform(CGAffineTransformIdentity);
  });
}

void Kp_SliderMainController::goToSutyPlanViewController() {
  auto next = KpScreenSlots::make("KpStudyPlanController");
  if (next && navigationController()) navigationController()->pushViewController(next, true);
}
