#pragma once
// A layer: geometry (bounds, position, anchor point, transform), look (background, corner
// radius, border, shadow, opacity, contents image with gravity) and ordered sublayers.
// A view's geometry lives in its layer, so the view and its layer share one transform, and a
// view's subviews are sublayers of its layer: subviews and plain sublayers share one z-order.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "foundation/ValueFwd.h"
#include "quartz/CGGeometry.h"

class UIColor;
class UIImage;
class UIView;
class CAAnimation;

// 4 x 4 transform; only its 2-D part (m11 m12 m21 m22 m41 m42) takes effect.
struct CATransform3D {
  CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
};
inline constexpr CATransform3D CATransform3DIdentity{};
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform t);
CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t);

// contentsGravity values.
inline const std::string kCAGravityResize = "resize";
inline const std::string kCAGravityResizeAspect = "resizeAspect";
inline const std::string kCAGravityResizeAspectFill = "resizeAspectFill";
inline const std::string kCAGravityCenter = "center";

class CALayer : public std::enable_shared_from_this<CALayer> {
 public:
  CALayer() = default;
  virtual ~CALayer();
  static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }
  OBJECT_CLASS(CALayer)

  // Geometry. frame = bounding box of the transformed bounds placed at position/anchorPoint.
  CGRect frame() const;
  void setFrame(CGRect frame);
  CGRect bounds() const { return bounds_; }
  void setBounds(CGRect bounds);
  CGPoint position() const { return position_; }
  void setPosition(CGPoint p);
  CGPoint anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(CGPoint p);
  CGAffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(CGAffineTransform t);
  CATransform3D transform() const;
  void setTransform(CATransform3D t);

  // Look.
  std::shared_ptr<UIColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::shared_ptr<UIColor> c) { backgroundColor_ = std::move(c); }
  CGFloat cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(CGFloat r) { cornerRadius_ = r; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  CGFloat borderWidth() const { return borderWidth_; }
  void setBorderWidth(CGFloat w);
  std::shared_ptr<UIColor> borderColor() const { return borderColor_; }
  void setBorderColor(std::shared_ptr<UIColor> c) { borderColor_ = std::move(c); }
  std::shared_ptr<UIColor> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::shared_ptr<UIColor> c);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize s);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o);
  CGFloat shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(CGFloat r);
  double opacity() const { return opacity_; }
  void setOpacity(double o) { opacity_ = o; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  std::shared_ptr<UIImage> contents() const { return contents_; }
  void setContents(std::shared_ptr<UIImage> image) { contents_ = std::move(image); }
  const std::string& contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(std::string g) { contentsGravity_ = std::move(g); }
  // A mask layer: only where it is drawn shows (its frame is taken as the visible area).
  std::shared_ptr<CALayer> mask() const { return mask_; }
  void setMask(std::shared_ptr<CALayer> m) { mask_ = std::move(m); }
  std::string name;

  // Tree. Adding a layer that has a superlayer moves it.
  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
  void addSublayer(std::shared_ptr<CALayer> layer);
  // Index clamped to the count.
  void insertSublayer(std::shared_ptr<CALayer> layer, std::size_t index);
  void insertSublayerBelow(std::shared_ptr<CALayer> layer, const std::shared_ptr<CALayer>& sibling);
  void insertSublayerAbove(std::shared_ptr<CALayer> layer, const std::shared_ptr<CALayer>& sibling);
  void removeFromSuperlayer();
  // The view this layer backs, if any.
  std::shared_ptr<UIView> view() const { return view_.lock(); }

  // Animations by key. Adding under a used key replaces (the old one is told finished NO).
  // Without a key the animation is kept under a generated key.
  void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
  std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  // The run-loop time at which the animation under `key` was added (nullopt when none is).
  std::optional<double> animationBeginTime(const std::string& key) const;
  // Whether this layer or one below it, with no hidden layer between them (this one included),
  // has animations: what a window asks while at rest. Found from the few layers that have
  // animations, upwards, so a large tree at rest costs nothing to ask.
  bool showsAnimation() const;
  // Layers looked at by showsAnimation since the process started (what asking costs, for tests).
  static unsigned long long showsAnimationVisits();

  // The area this layer and the layers below it may draw on, in its bounds space: its bounds
  // with its border and shadow, grown by each sublayer's area unless it clips to its bounds.
  // What a view paints of its own counts as inside its bounds. Nullopt while an animation runs
  // anywhere in the subtree (what it shows then is not its model). Kept until something in the
  // subtree changes, so a renderer can pass by whole subtrees out of sight cheaply.
  std::optional<CGRect> drawnExtent() const;

  // Presentation values for the renderer. The model value of a key path, as an animation of it
  // sees it: numbers, or arrays of numbers for points, sizes and rects ("position" [x, y],
  // "bounds" [x, y, w, h]). Known key paths: position(.x/.y), anchorPoint, bounds(.size),
  // opacity, cornerRadius, borderWidth, shadowOpacity, shadowRadius, transform.rotation(.z),
  // transform.scale(.x/.y), transform.translation(.x/.y). Null for any other.
  Value modelValueForKeyPath(const std::string& keyPath) const;
  // What the layer shows for the key path at run-loop time `now`: the value of the latest added
  // animation of that key path that shows anything then, else the model value.
  Value presentationValueForKeyPath(const std::string& keyPath, double now) const;
  // The same at the run loop's current time.
  Value presentationValueForKeyPath(const std::string& keyPath) const;

  // Converts a point in the superlayer's space into this layer's bounds space, and back.
  CGPoint convertFromSuperlayer(CGPoint p) const;
  CGPoint convertToSuperlayer(CGPoint p) const;
  // Maps this layer's bounds space into its superlayer's space.
  CGAffineTransform transformToSuperlayer() const;

 protected:
  virtual void geometryChanged(bool sizeChanged) { (void)sizeChanged; }

 private:
  friend class UIView;
  void animationEnded(const std::string& key, std::uint64_t serial);
  // The subtree's drawn extent is no longer known here nor above.
  void extentChanged();
  // Keeps the set of layers with animations in step with animations_.
  void animationsChanged();

  CGRect bounds_{};
  CGPoint position_{};
  CGPoint anchorPoint_{0.5, 0.5};
  CGAffineTransform transform_{};
  std::shared_ptr<UIColor> backgroundColor_;
  CGFloat cornerRadius_ = 0;
  bool masksToBounds_ = false;
  CGFloat borderWidth_ = 0;
  std::shared_ptr<UIColor> borderColor_;
  std::shared_ptr<UIColor> shadowColor_;
  CGSize shadowOffset_{0, -3};
  double shadowOpacity_ = 0;
  CGFloat shadowRadius_ = 3;
  double opacity_ = 1;
  bool hidden_ = false;
  std::shared_ptr<UIImage> contents_;
  std::string contentsGravity_ = kCAGravityResize;
  std::shared_ptr<CALayer> mask_;
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  std::weak_ptr<CALayer> superlayer_;
  std::weak_ptr<UIView> view_;
  struct Running {
    std::shared_ptr<CAAnimation> animation;
    std::uint64_t timer = 0;
    std::uint64_t serial = 0;
    double beginTime = 0;
  };
  std::map<std::string, Running> animations_;
  std::uint64_t nextSerial_ = 1;
  // drawnExtent's answer, while extentKnown_; a layer whose extent is not known has no ancestor
  // whose extent is.
  mutable bool extentKnown_ = false;
  mutable std::optional<CGRect> extent_;
};
