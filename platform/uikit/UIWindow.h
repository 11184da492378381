#pragma once
// The root of a view tree on the screen, and where touches come in: sendTouch hit-tests, hands
// the touch to the gesture recognisers of the hit view and its ancestors (deepest first) and to
// the hit view, and arbitrates between them.
#include "uikit/UIView.h"

class UIViewController;
class UIGestureRecognizer;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
 public:
  UIWindow();
  explicit UIWindow(CGRect frame);
  ~UIWindow() override;
  // create() lists the window in the application's windows; without a frame it is the size of
  // the main screen.
  OBJECT_CLASS(UIWindow)
  std::shared_ptr<UIWindow> window() const override;

  // Replacing the root removes the old root's view and drops the window's reference, so the
  // old tree goes when nothing else holds it; the new root's view fills the window.
  std::shared_ptr<UIViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<UIViewController> vc);
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  UIWindowLevel windowLevel = UIWindowLevelNormal;

  std::shared_ptr<UIResponder> nextResponder() const override;

  // Touch entry: one finger (a new Began ends an unfinished touch as cancelled). The point is
  // in window coordinates. Returns the hit view of the touch (null when none).
  std::shared_ptr<UIView> sendTouch(UITouchPhase phase, CGPoint point);
  // A whole tap (Began then Ended at the point).
  std::shared_ptr<UIView> tap(CGPoint point);
  const std::shared_ptr<UITouch>& currentTouch() const { return touch_; }
  // A recogniser of the live touch changed state between touch events (a long press on its
  // timer): the arbitration runs again now, so a winner acts without waiting for the finger.
  void recognizerStateChanged(UIGestureRecognizer& recognizer);

  // Lays out the whole tree (before drawing, hit testing and dumps).
  void layoutTree();

 protected:
  // Registers the new window with the application (create() calls it).
  void didCreate();
  // The keyboard, then alerts and action sheets, stay above whatever else is added.
  void subviewsReordered() override;

 private:
  void deliver(UITouchPhase phase);
  void finishTouch();
  void resolveRecognizers(bool touchEnded);

  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UITouch> touch_;
  std::shared_ptr<UIView> touchView_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> touchRecognizers_;
  bool viewTouchCancelled_ = false;
  bool viewGetsTouch_ = true;
  bool keepingOverlaysInFront_ = false;
};
