#pragma once
// A rectangle on screen with ordered subviews. Geometry (frame, bounds, center, transform),
// opacity, visibility and background live in the view's layer, so the view and its layer share
// one state; subviews are sublayers of the view's layer and share one z-order with other
// sublayers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Passkey.h"
#include "quartz/CALayer.h"
#include "quartz/CGGeometry.h"
#include "uikit/UIResponder.h"

class UIColor;
class UIImage;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;

enum class UIViewContentMode {
  ScaleToFill = 0,
  ScaleAspectFit = 1,
  ScaleAspectFill = 2,
  Redraw = 3,
  Center = 4,
  Top = 5,
  Bottom = 6,
  Left = 7,
  Right = 8,
  TopLeft = 9,
  TopRight = 10,
  BottomLeft = 11,
  BottomRight = 12,
};

enum UIViewAnimationOptions : unsigned {
  UIViewAnimationOptionNone = 0,
  UIViewAnimationOptionAllowUserInteraction = 1 << 1,
  UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
  UIViewAnimationOptionCurveEaseInOut = 0 << 16,
  UIViewAnimationOptionCurveEaseIn = 1 << 16,
  UIViewAnimationOptionCurveEaseOut = 2 << 16,
  UIViewAnimationOptionCurveLinear = 3 << 16,
};

class UIView : public UIResponder {
 public:
  UIView();
  explicit UIView(CGRect frame);
  ~UIView() override;
  // Views are shared objects: make them with create().
  OBJECT_CLASS(UIView)

  // Geometry.
  CGRect frame() const;
  virtual void setFrame(CGRect frame);
  CGRect bounds() const;
  virtual void setBounds(CGRect bounds);
  CGPoint center() const;
  void setCenter(CGPoint c);
  CGAffineTransform transform() const;
  void setTransform(CGAffineTransform t);
  const std::shared_ptr<CALayer>& layer() const;

  // Look.
  double alpha() const;
  void setAlpha(double a);
  bool isHidden() const;
  virtual void setHidden(bool h);
  std::shared_ptr<UIColor> backgroundColor() const;
  virtual void setBackgroundColor(std::shared_ptr<UIColor> c);
  bool clipsToBounds() const;
  void setClipsToBounds(bool c);
  UIViewContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(UIViewContentMode m) { contentMode_ = m; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }
  // The tint; falls back to the superview's, then the default blue.
  std::shared_ptr<UIColor> tintColor() const;
  // Tells this view and every view below it that inherits the tint (tintColorDidChange).
  void setTintColor(std::shared_ptr<UIColor> c);
  // A view that paints with its tint redraws here.
  virtual void tintColorDidChange() {}
  // The tint set on this view itself (null when inherited).
  const std::shared_ptr<UIColor>& ownTintColor() const { return tintColor_; }

  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // Depth-first, receiver first, subviews in order; null when none matches.
  std::shared_ptr<UIView> viewWithTag(int tag);

  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
  std::string accessibilityLabel;
  std::string accessibilityIdentifier;

  // Tree.
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  // The window at the root of the tree, or null.
  virtual std::shared_ptr<UIWindow> window() const;
  void addSubview(std::shared_ptr<UIView> view);
  // Index among the subviews (clamped); the view's layer goes just below the layer of the
  // subview that was at that index.
  void insertSubview(std::shared_ptr<UIView> view, std::size_t index);
  void insertSubviewBelow(std::shared_ptr<UIView> view, const std::shared_ptr<UIView>& sibling);
  void insertSubviewAbove(std::shared_ptr<UIView> view, const std::shared_ptr<UIView>& sibling);
  void bringSubviewToFront(const std::shared_ptr<UIView>& view);
  void sendSubviewToBack(const std::shared_ptr<UIView>& view);
  void exchangeSubviewAtIndex(std::size_t a, std::size_t b);
  void removeFromSuperview();
  bool isDescendantOfView(const std::shared_ptr<UIView>& view) const;
  // A window keeps its subviews of a higher overlay level in front of those of a lower one
  // (ordinary views: 0), whatever is added later.
  virtual int overlayLevel() const { return 0; }

  // Tree hooks.
  virtual void willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(const std::shared_ptr<UIView>& subview) { (void)subview; }
  virtual void willRemoveSubview(const std::shared_ptr<UIView>& subview) { (void)subview; }

  // Layout: setNeedsLayout marks the view (and its ancestors as holding a marked view);
  // layoutIfNeeded runs layoutSubviews on marked views of the subtree, parents before children
  // (the owning controller's viewWillLayoutSubviews/viewDidLayoutSubviews around it), and does
  // not enter subtrees that hold no marked view. A size change marks the view.
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  // Views entered by layout passes since the process started (what a pass costs, for tests).
  static unsigned long long layoutVisits();
  virtual CGSize sizeThatFits(CGSize size) const;
  virtual void sizeToFit();

  // What the view shows of its own, over its background and under its subviews: the renderer
  // calls drawRect on every view with the current graphics context (UIGraphicsGetCurrentContext)
  // in the view's bounds space. Built-in views paint here too, with the shared look of
  // paint/StylePainter; a subclass that overrides it replaces its class's painting unless it
  // calls the base.
  virtual void drawRect(CGRect rect) { (void)rect; }
  void setNeedsDisplay() { ++displayGeneration_; }
  unsigned displayGeneration() const { return displayGeneration_; }

  // Coordinates: between this view's bounds space and another view's (null = the window).
  CGPoint convertPointToView(CGPoint p, const std::shared_ptr<UIView>& view) const;
  CGPoint convertPointFromView(CGPoint p, const std::shared_ptr<UIView>& view) const;
  CGRect convertRectToView(CGRect r, const std::shared_ptr<UIView>& view) const;
  CGRect convertRectFromView(CGRect r, const std::shared_ptr<UIView>& view) const;
  // Maps this view's bounds space into the root view's (window) space.
  CGAffineTransform transformToRoot() const;

  // Hit testing: the deepest visible, interactive view containing the point (in this view's
  // bounds space), front subviews first; hidden, alpha < 0.01 or interaction off take the whole
  // subtree out.
  virtual std::shared_ptr<UIView> hitTest(CGPoint p, UIEvent* event);
  virtual bool pointInside(CGPoint p, UIEvent* event) const;

  // Ends editing in this subtree: the first responder below resigns. Returns whether it did.
  bool endEditing(bool force);

  // Gesture recognisers attached to this view, in the order added.
  void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
  void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Asked before a recogniser of this view or of an ancestor begins on a touch in this view.
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);

  // The responder chain: a controller's root view answers its controller, others the superview.
  std::shared_ptr<UIResponder> nextResponder() const override;
  std::shared_ptr<UIViewController> viewController() const { return controller_.lock(); }
  // The controller whose view this is says so when it loads it.
  void setViewController(Passkey<UIViewController>, const std::shared_ptr<UIViewController>& vc) { controller_ = vc; }

  // What a reader of the screen sees: visible text and the image shown (driver and renderer).
  virtual std::string visibleText() const { return {}; }
  virtual std::shared_ptr<UIImage> visibleImage() const { return nullptr; }
  // Whether the view is a control whose enabled/selected state means something.
  virtual bool isControl() const { return false; }

  // Block animations: the model values change at once; completion(true) runs when the duration
  // has passed on the run-loop clock (at once for a duration of 0 or less).
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool)> completion = {});
  static void animateWithDuration(double duration, double delay, unsigned options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool)> completion = {});
  static void performWithoutAnimation(const std::function<void()>& actions);
  // The older begin/commit form ("ResizeForKeyboard"): changes between them apply at once.
  static void beginAnimations(const std::string& name);
  static void setAnimationDuration(double duration);
  static void setAnimationCurve(int curve);
  static void setAnimationDelegate(std::function<void()> didStop);
  static void commitAnimations();
  // Name and duration of the last committed begin/commit animation (tests read them).
  static std::string lastAnimationName();
  static double lastAnimationDuration();
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);

  // ---- Frame accessors. Each setter changes only its own component and keeps the rest.
  CGFloat x() const;
  void setX(CGFloat x);
  CGFloat y() const;
  void setY(CGFloat y);
  CGFloat width() const;
  void setWidth(CGFloat w);
  CGFloat height() const;
  void setHeight(CGFloat h);
  CGSize size() const;
  void setSize(CGSize s);
  CGFloat centerX() const;
  void setCenterX(CGFloat cx);
  CGFloat centerY() const;
  void setCenterY(CGFloat cy);
  CGFloat ttx() const;
  void setTtx(CGFloat tx);
  CGFloat tty() const;
  void setTty(CGFloat ty);

 protected:
  // Called when the bounds size changed (marks layout by default).
  virtual void boundsSizeChanged() { setNeedsLayout(); }
  // Called after a subview was added, inserted or moved within the subview order.
  virtual void subviewsReordered() {}
  // Subclasses making their own layer class override this (called once, from the constructor
  // path via layer creation on first use).
  void setLayer(std::shared_ptr<CALayer> layer);

 private:
  void attachLayer();
  void insertSubviewAt(std::shared_ptr<UIView> view, std::size_t index);
  void notifyWindowChange(const std::shared_ptr<UIWindow>& window, bool will);

  std::shared_ptr<CALayer> layer_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::weak_ptr<UIView> superview_;
  std::weak_ptr<UIViewController> controller_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
  std::shared_ptr<UIColor> tintColor_;
  UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
  int tag_ = 0;
  bool userInteractionEnabled_ = true;
  bool exclusiveTouch_ = false;
  bool opaque_ = true;
  bool needsLayout_ = true;
  // A view below this one is marked for layout.
  bool subtreeNeedsLayout_ = false;
  unsigned displayGeneration_ = 0;
  CGRect initialFrame_{};
};
