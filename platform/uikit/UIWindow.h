#pragma once
// The root of a view tree on the screen: its root controller, key status, layout of the whole
// tree, overlays kept in front by their level, and where touches come in (delivered by its
// UIWindowTouchDelivery).
#include <memory>
#include <vector>

#include "foundation/Passkey.h"
#include "uikit/UIView.h"

class UIViewController;
class UIGestureRecognizer;
class UINavigationBar;
class UIWindowTouchDelivery;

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
  const std::shared_ptr<UITouch>& currentTouch() const;
  // A recogniser of the live touch changed state between touch events (a long press on its
  // timer): the arbitration runs again now, so a winner acts without waiting for the finger.
  void recognizerStateChanged(Passkey<UIGestureRecognizer>, UIGestureRecognizer& recognizer);

  // Brings the navigation bars on the window up to date with their items and lays out what is
  // marked in the tree (before drawing, hit testing and dumps).
  void layoutTree();
  // A navigation bar came onto the window.
  void addNavigationBar(Passkey<UIView>, const std::shared_ptr<UINavigationBar>& bar);

 protected:
  // Registers the new window with the application (create() calls it).
  void didCreate();
  // Subviews with an overlay level stay above the others, higher levels on top.
  void subviewsReordered() override;

 private:
  std::shared_ptr<UIViewController> root_;
  std::unique_ptr<UIWindowTouchDelivery> touches_;
  bool keepingOverlaysInFront_ = false;
  // Bars that came onto the window; those that left are dropped as they are met.
  std::vector<std::weak_ptr<UINavigationBar>> bars_;
};
