#pragma once
// The side-menu shell: a background picture, the side menu and, in front, the main tab screen,
// which a pan or the notifications "slideaction" / "hideslideaction" slide aside to open the
// menu. Menu rows push their screens or log out.
#include <memory>

#include "app/Kp_SliderView.h"
#include "uikit/UIViewController.h"

class Kp_MainController;
class UIGestureRecognizer;
class UIPanGestureRecognizer;
class UIImageView;

class Kp_SliderMainController : public UIViewController, public Kp_SliderViewDelegate {
 public:
  OBJECT_CLASS(Kp_SliderMainController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // New main tab screens: the study set first / the textbook choice first.
  void addMainViewController();
  void addMainViewForHasNoData();

  void didPanEvent(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  // Settles a finished pan: open past half the screen width, closed otherwise.
  void slideViewAction();
  void showslideViewAction();
  void hideslideViewAction();
  // "slideaction": open when closed, close when open.
  void getSlideAction();

  void sliderDidselected(const NSIndexPath& indexPath) override;
  void logOut();

  // Not called by the app.
  void hideLeftViewController() { hideslideViewAction(); }
  void leftMenuClick() {}
  void rightMenuClick() {}
  void identity();
  void goToSutyPlanViewController();

  std::shared_ptr<Kp_MainController> mainVC;
  std::weak_ptr<Kp_SliderView> sliderView;
  std::weak_ptr<UIImageView> backgroundView;

  // The help page's address: the web API host without "/api".
  static std::string helpPageURL();
  // What log-out does to the stored state (user defaults and the credential store).
  static void clearStoredLogin();

 private:
  std::shared_ptr<UIView> mainView() const;
  void addRecognizer();
  void replaceMainController(bool hasNoData);
  // The menu's offset follows the main view's at a third.
  void followWithMenu();
  // The background shows through the menu only while the main view is moved aside; closed, the
  // main view covers it and it is not drawn.
  void showBackground(bool shown);
  void setMainSubviewsInteractive(bool on);
};
