#pragma once
// A container with a root screen in front and optional left and right screens behind it. A drag
// or a call moves the root aside to uncover one side, with one of four transition styles; while
// a side is shown, a tap on the root's visible part brings it back.
#include <functional>
#include <memory>

#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIViewController.h"

class UIPanGestureRecognizer;
class UITapGestureRecognizer;

class WmMenuController : public UIViewController, public UIGestureRecognizerDelegate {
 public:
  // Any of the three may be null.
  static std::shared_ptr<WmMenuController> initWithRootViewController(std::shared_ptr<UIViewController> root,
                                                                      std::shared_ptr<UIViewController> left,
                                                                      std::shared_ptr<UIViewController> right);
  OBJECT_CLASS(WmMenuController)
  void viewDidLoad() override;

  std::shared_ptr<UIViewController> rootViewController() const { return root_.lock(); }
  std::shared_ptr<UIViewController> leftViewController() const { return left_.lock(); }
  std::shared_ptr<UIViewController> rightViewController() const { return right_.lock(); }

  // Adds a child (false for null).
  bool addViewController(const std::shared_ptr<UIViewController>& vc);

  void showRootViewController(bool animated);
  void showLeftViewController(bool animated);
  void showRightViewController(bool animated);
  // Animates the root to x `end`; `state` and `scale` are not read (the field `state` decides).
  void moveRootViewWithState(unsigned state, double end, double scale, bool animated);
  void updateRootViewOriginX(double x);

  // Switches to a side: false when that side has no screen. Hides the other side's view.
  bool canPanRight();
  bool canPanLeft();

  void panGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void tapGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& gr) override;
  bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer& gr, const UITouch& touch) override;

  bool panEnabel() const { return panEnabel_; }
  void setPanEnabel(bool enabled);
  unsigned transitionStyle() const { return transitionStyle_; }
  void setTransitionStyle(unsigned style);

  // 0 root shown, 1 left shown, 2 right shown.
  unsigned state = 0;
  double maxRightOffset = 220;
  double maxLeftOffset = 220;
  double duration = static_cast<double>(0.3f);
  std::function<void(double)> changeRootView;
  std::function<void(double)> changeLeftView;
  std::function<void(double)> changeRightView;

  std::shared_ptr<UIPanGestureRecognizer> panRecognizer() const { return pan_; }
  std::shared_ptr<UITapGestureRecognizer> tapRecognizer() const { return tap_; }

  // The nearest WmMenuController among a controller's parents, or null.
  static std::shared_ptr<WmMenuController> menuController(const std::shared_ptr<UIViewController>& vc);

 private:
  std::weak_ptr<UIViewController> root_, left_, right_;
  bool hasLeft_ = false;
  bool hasRight_ = false;
  bool panEnabel_ = true;
  unsigned transitionStyle_ = 0;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::shared_ptr<UITapGestureRecognizer> tap_;
};
