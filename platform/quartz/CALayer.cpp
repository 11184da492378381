/*
 * Layer geometry, tree edits, a cached drawn extent and keyed animations. Setters that change what
 * drawnExtent reads call extentChanged, which clears the cache on this layer and up the tree;
 * drawnExtent then rebuilds it lazily, recursing into sublayers. addAnimation records a begin time
 * and schedules a run-loop timer that calls animationEnded with the entry's serial.
 * animationsChanged keeps a file-wide set of animating layers, which showsAnimation walks upwards
 * from. presentationValueForKeyPath asks CAAnimationEvaluator for the newest animation of a key
 * path that shows anything.
 */
#include "quartz/CALayer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundation/NSRunLoop.h"
#include "quartz/CAAnimation.h"
#include "quartz/CAAnimationEvaluator.h"

// Starts from the identity defaults, so only the diagonal differs; sz lands in m33, which
// CATransform3DGetAffineTransform drops.
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
  CATransform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
  CATransform3D t;
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

// m33 and m44 keep their identity value 1, so this round-trips exactly through
// CATransform3DGetAffineTransform.
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform a) {
  CATransform3D t;
  t.m11 = a.a;
  t.m12 = a.b;
  t.m21 = a.c;
  t.m22 = a.d;
  t.m41 = a.tx;
  t.m42 = a.ty;
  return t;
}

// Any z part (m13, m33, m43 and the rest) is dropped, so a z scale or translation is lost.
CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t) { return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42}; }

namespace {

// Layers are used on the main thread only.
std::unordered_set<const CALayer*>& layersWithAnimations() {
  // Holds raw pointers: a layer leaves the set in animationsChanged when its last animation goes,
  // and in its destructor.
  static std::unordered_set<const CALayer*> layers;
  return layers;
}

// Only ever incremented, by showsAnimation; read through showsAnimationVisits.
unsigned long long gShowsAnimationVisits = 0;

}  // namespace

// Pending end timers are cancelled, and no delegate is told the animation stopped.
CALayer::~CALayer() {
  layersWithAnimations().erase(this);
  for (auto& [key, running] : animations_)
    if (running.timer) NSRunLoop::main().cancelTimer(running.timer);
}

// Clears this layer's cached extent and each ancestor's, up to the root or the first ancestor
// already unknown.
void CALayer::extentChanged() {
  // Known extents above an unknown one do not exist, so the walk stops at the first unknown.
  for (CALayer* layer = this; layer && layer->extentKnown_; layer = layer->superlayer_.lock().get())
    layer->extentKnown_ = false;
}

std::optional<CGRect> CALayer::drawnExtent() const {
  if (extentKnown_) return extent_;
  // Marked known before the work, so every return below, nullopt included, stays cached until
  // extentChanged clears it.
  extentKnown_ = true;
  extent_.reset();
  // Unbounded is known without asking the layers below: it holds until the animation ends, and
  // its end is told upwards through the layers that said so.
  if (!animations_.empty()) return extent_;
  // Edges as numbers: a layer of no width or height still counts where it stands.
  const CGRect b = CGRectStandardize(bounds_);
  const double border = std::max(0.0, borderWidth_);
  double x0 = b.origin.x - border, y0 = b.origin.y - border;
  double x1 = b.origin.x + b.size.width + border, y1 = b.origin.y + b.size.height + border;
  auto grow = [&](CGRect r) {
    r = CGRectStandardize(r);
    x0 = std::min(x0, r.origin.x), y0 = std::min(y0, r.origin.y);
    x1 = std::max(x1, r.origin.x + r.size.width), y1 = std::max(y1, r.origin.y + r.size.height);
  };
  if (shadowOpacity_ > 0 && shadowColor_) {
    const double blur = std::max(0.0, shadowRadius_);
    grow(CGRectInset(CGRectOffset(b, shadowOffset_.width, shadowOffset_.height), -blur, -blur));
  }
  // A clipping layer draws nothing past its bounds, border and shadow, so its sublayers are not
  // asked.
  if (!masksToBounds_) {
    for (const auto& sub : sublayers_) {
      auto inner = sub->drawnExtent();
      // One unbounded sublayer makes this layer unbounded too; that nullopt is cached, and the
      // sublayer is now known, so its later invalidation walks up through here.
      if (!inner) return extent_;
      grow(CGRectApplyAffineTransform(*inner, sub->transformToSuperlayer()));
    }
  }
  // Example: bounds (0,0,100,50) with border 2 spans -2...102 by -2...52; a shadow offset (0,-3)
  // with radius 3 adds -3...103 by -6...50, giving (-3,-6,106,58).
  extent_ = CGRectMake(x0, y0, x1 - x0, y1 - y0);
  return extent_;
}

void CALayer::animationsChanged() {
  if (animations_.empty()) layersWithAnimations().erase(this);
  else layersWithAnimations().insert(this);
  // drawnExtent answers nullopt while any animation is kept, so adding the first or removing the
  // last changes it.
  extentChanged();
}

// For each animating layer, walks up its superlayers: a hidden layer on the way, this one
// included, hides it. The cost is the lengths of those paths, not the size of the tree.
bool CALayer::showsAnimation() const {
  for (const CALayer* animating : layersWithAnimations()) {
    for (const CALayer* layer = animating; layer; layer = layer->superlayer_.lock().get()) {
      ++gShowsAnimationVisits;
      if (layer->hidden_) break;
      if (layer == this) return true;
    }
  }
  return false;
}

unsigned long long CALayer::showsAnimationVisits() { return gShowsAnimationVisits; }

void CALayer::setMasksToBounds(bool m) {
  if (m == masksToBounds_) return;
  masksToBounds_ = m;
  extentChanged();
}

// Setters clear the cache only when the value changes.
void CALayer::setBorderWidth(CGFloat w) {
  if (w == borderWidth_) return;
  borderWidth_ = w;
  extentChanged();
}

// Pointers are not compared, so every call clears the cached extents up the tree.
void CALayer::setShadowColor(std::shared_ptr<UIColor> c) {
  shadowColor_ = std::move(c);
  extentChanged();
}

void CALayer::setShadowOffset(CGSize s) {
  if (s == shadowOffset_) return;
  shadowOffset_ = s;
  extentChanged();
}

void CALayer::setShadowOpacity(double o) {
  if (o == shadowOpacity_) return;
  shadowOpacity_ = o;
  extentChanged();
}

void CALayer::setShadowRadius(CGFloat r) {
  if (r == shadowRadius_) return;
  shadowRadius_ = r;
  extentChanged();
}

// Moves the anchor point to the origin, applies transform_, then moves to position. Example:
// bounds (0,0,100,50), anchor (0.5,0.5), position (200,100), identity: the anchor is (50,25), so
// (0,0) maps to (150,75).
CGAffineTransform CALayer::transformToSuperlayer() const {
  CGPoint anchor{bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
                 bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
  CGAffineTransform m = CGAffineTransformMakeTranslation(-anchor.x, -anchor.y);
  m = CGAffineTransformConcat(m, transform_);
  return CGAffineTransformConcat(m, CGAffineTransformMakeTranslation(position_.x, position_.y));
}

CGRect CALayer::frame() const { return CGRectApplyAffineTransform(bounds_, transformToSuperlayer()); }

void CALayer::setFrame(CGRect f) {
  f = CGRectStandardize(f);
  CGSize size = f.size;
  const auto& t = transform_;
  if (!CGAffineTransformIsIdentity(t)) {
    // A scale (with or without translation) maps the frame size back onto the bounds; with a
    // rotation the bounds keep their size and only the position moves.
    if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0)
      size = {f.size.width / std::fabs(t.a), f.size.height / std::fabs(t.d)};
    else
      size = bounds_.size;
  }
  // Compared before bounds_ is written; afterwards the sizes would always match.
  bool sizeChanged = size != bounds_.size;
  const CGPoint oldPosition = position_;
  bounds_.size = size;
  CGRect now = frame();
  // Shifts position so the new frame's origin lands on f's. Example: scale 2, bounds (0,0,100,50),
  // position (0,0): the frame is (-100,-50,200,100); setFrame((10,10,200,100)) keeps size 100x50
  // and moves position to (110,60).
  position_.x += f.origin.x - now.origin.x;
  position_.y += f.origin.y - now.origin.y;
  if (sizeChanged || position_ != oldPosition) extentChanged();
  // Called even when nothing changed.
  geometryChanged(sizeChanged);
}

void CALayer::setBounds(CGRect b) {
  // Compared before bounds_ is overwritten.
  bool sizeChanged = b.size != bounds_.size;
  if (b != bounds_) extentChanged();
  bounds_ = b;
  geometryChanged(sizeChanged);
}

void CALayer::setPosition(CGPoint p) {
  if (p != position_) extentChanged();
  position_ = p;
  geometryChanged(false);
}

void CALayer::setAnchorPoint(CGPoint p) {
  if (p != anchorPoint_) extentChanged();
  anchorPoint_ = p;
  geometryChanged(false);
}

void CALayer::setAffineTransform(CGAffineTransform t) {
  if (t != transform_) extentChanged();
  transform_ = t;
  geometryChanged(false);
}

// Widened through CATransform3DMakeAffineTransform; setTransform drops everything but the 2-D
// part.
CATransform3D CALayer::transform() const { return CATransform3DMakeAffineTransform(transform_); }
void CALayer::setTransform(CATransform3D t) { setAffineTransform(CATransform3DGetAffineTransform(t)); }

// An index past the end is clamped in insertSublayer, so this appends, and a layer already here
// moves to the top.
void CALayer::addSublayer(std::shared_ptr<CALayer> layer) { insertSublayer(std::move(layer), sublayers_.size() + 1); }

void CALayer::insertSublayer(std::shared_ptr<CALayer> layer, std::size_t index) {
  if (!layer) return;
  // A layer cannot go inside itself or one of its own sublayers: the tree would own itself.
  if (layer.get() == this) return;
  // Refuses when the layer is an ancestor of this one.
  for (auto up = superlayer(); up; up = up->superlayer())
    if (up == layer) return;
  auto keep = layer;
  if (auto old = layer->superlayer()) {
    auto& v = old->sublayers_;
    auto it = std::find(v.begin(), v.end(), layer);
    if (it != v.end()) {
      // The index counts positions before the removal. Example: moving A in [A,B,C] to index 2
      // becomes index 1 once A is erased, giving [B,A,C], that is, just below C.
      if (old.get() == this && static_cast<std::size_t>(it - v.begin()) < index && index > 0) --index;
      v.erase(it);
    }
    // The old parent's drawn area loses the layer, so its cached extent, and its ancestors', is
    // cleared too.
    old->extentChanged();
  }
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superlayer_ = weak_from_this();
  extentChanged();
}

void CALayer::insertSublayerBelow(std::shared_ptr<CALayer> layer, const std::shared_ptr<CALayer>& sibling) {
  auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
  // A sibling not found here puts the layer at the bottom.
  std::size_t index = it == sublayers_.end() ? 0 : static_cast<std::size_t>(it - sublayers_.begin());
  insertSublayer(std::move(layer), index);
}

void CALayer::insertSublayerAbove(std::shared_ptr<CALayer> layer, const std::shared_ptr<CALayer>& sibling) {
  auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
  // A sibling not found here puts the layer on top.
  std::size_t index = it == sublayers_.end() ? sublayers_.size() : static_cast<std::size_t>(it - sublayers_.begin()) + 1;
  insertSublayer(std::move(layer), index);
}

void CALayer::removeFromSuperlayer() {
  auto super = superlayer();
  if (!super) return;
  // The superlayer's vector may hold the last owner; without this reference the erase could
  // destroy this layer before superlayer_ is reset.
  auto keep = shared_from_this();
  auto& v = super->sublayers_;
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  superlayer_.reset();
  super->extentChanged();
}

void CALayer::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& givenKey) {
  if (!animation) return;
  // Read before the serial is taken, so a generated key "animation-N" goes with serial N.
  std::string key = givenKey.empty() ? "animation-" + std::to_string(nextSerial_) : givenKey;
  // The old entry goes first, so its timer is cancelled and its delegate told it did not finish.
  if (animations_.count(key)) removeAnimationForKey(key);
  Running running;
  running.animation = animation;
  running.serial = nextSerial_++;
  running.beginTime = NSRunLoop::main().now();
  double total = animation->totalDuration();
  // With a negative total no end timer is scheduled and the entry keeps timer 0.
  if (total >= 0) {
    std::weak_ptr<CALayer> weak = weak_from_this();
    auto serial = running.serial;
    // The serial lets animationEnded ignore this timer if another animation has since taken the
    // same key.
    running.timer = NSRunLoop::main().addTimer(total, [weak, key, serial] {
      if (auto self = weak.lock()) self->animationEnded(key, serial);
    });
  }
  animations_[key] = running;
  animationsChanged();
  if (animation->delegate) animation->delegate->animationDidStart(*animation);
}

std::optional<double> CALayer::animationBeginTime(const std::string& key) const {
  auto it = animations_.find(key);
  if (it == animations_.end()) return std::nullopt;
  return it->second.beginTime;
}

// The rotation is atan2(b, a) and the scales are the row lengths. Example: rotation by a quarter
// turn with scale 2 has a=0, b=2, c=-2, d=0, so the rotation is pi/2 and each scale is 2.
Value CALayer::modelValueForKeyPath(const std::string& keyPath) const {
  const CGAffineTransform& t = transform_;
  if (keyPath == "position") return Value::array({position_.x, position_.y});
  if (keyPath == "position.x") return position_.x;
  if (keyPath == "position.y") return position_.y;
  if (keyPath == "anchorPoint") return Value::array({anchorPoint_.x, anchorPoint_.y});
  if (keyPath == "bounds") return Value::array({bounds_.origin.x, bounds_.origin.y, bounds_.size.width, bounds_.size.height});
  if (keyPath == "bounds.size") return Value::array({bounds_.size.width, bounds_.size.height});
  if (keyPath == "opacity") return opacity_;
  if (keyPath == "cornerRadius") return cornerRadius_;
  if (keyPath == "borderWidth") return borderWidth_;
  if (keyPath == "shadowOpacity") return shadowOpacity_;
  if (keyPath == "shadowRadius") return shadowRadius_;
  if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z") return std::atan2(t.b, t.a);
  if (keyPath == "transform.scale.x") return std::hypot(t.a, t.b);
  if (keyPath == "transform.scale.y") return std::hypot(t.c, t.d);
  if (keyPath == "transform.scale") return (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2;
  if (keyPath == "transform.translation") return Value::array({t.tx, t.ty});
  if (keyPath == "transform.translation.x") return t.tx;
  if (keyPath == "transform.translation.y") return t.ty;
  return nullptr;
}

Value CALayer::presentationValueForKeyPath(const std::string& keyPath, double now) const {
  Value model = modelValueForKeyPath(keyPath);
  const Running* latest = nullptr;
  Value shown;
  for (const auto& [key, running] : animations_) {
    auto property = std::dynamic_pointer_cast<CAPropertyAnimation>(running.animation);
    if (!property || property->keyPath != keyPath) continue;
    // Map order is by key, so the newest animation is found by comparing serials with the one
    // accepted so far.
    if (latest && latest->serial > running.serial) continue;
    Value v = CAAnimationEvaluator::valueAt(*property, now - running.beginTime, model);
    // An animation that shows nothing at `now` gives way to an older one, and with none left the
    // model value shows.
    if (v.is_null()) continue;
    latest = &running;
    shown = std::move(v);
  }
  return latest ? shown : model;
}

Value CALayer::presentationValueForKeyPath(const std::string& keyPath) const {
  return presentationValueForKeyPath(keyPath, NSRunLoop::main().now());
}

void CALayer::animationEnded(const std::string& key, std::uint64_t serial) {
  auto it = animations_.find(key);
  if (it == animations_.end() || it->second.serial != serial) return;
  auto animation = it->second.animation;
  // Zeroed so a later removeAnimationForKey does not tell the delegate again that the animation
  // did not finish.
  it->second.timer = 0;
  // Without removal the entry stays, so the extent stays unbounded and showsAnimation stays true
  // until it is removed.
  if (animation->removedOnCompletion) {
    animations_.erase(it);
    animationsChanged();
  }
  if (animation->delegate) animation->delegate->animationDidStop(*animation, true);
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : it->second.animation;
}

std::vector<std::string> CALayer::animationKeys() const {
  std::vector<std::string> keys;
  for (auto& [key, running] : animations_) keys.push_back(key);
  return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  // Copied before the erase so the animation is still at hand for its delegate.
  auto running = it->second;
  animations_.erase(it);
  animationsChanged();
  if (running.timer) {
    NSRunLoop::main().cancelTimer(running.timer);
    // Only an animation that had not reached its end is told it did not finish.
    if (running.animation->delegate) running.animation->delegate->animationDidStop(*running.animation, false);
  } else if (running.animation->repeatsForever() && running.animation->delegate) {
    running.animation->delegate->animationDidStop(*running.animation, false);
  }
}

void CALayer::removeAllAnimations() {
  // Loops over a copy of the keys, since each removal erases from animations_.
  for (auto& key : animationKeys()) removeAnimationForKey(key);
}

CGPoint CALayer::convertFromSuperlayer(CGPoint p) const {
  // Inverts transformToSuperlayer. Example: bounds (0,0,100,50), centred anchor, position
  // (200,100): the superlayer point (150,75) maps to (0,0).
  return CGPointApplyAffineTransform(p, CGAffineTransformInvert(transformToSuperlayer()));
}

CGPoint CALayer::convertToSuperlayer(CGPoint p) const { return CGPointApplyAffineTransform(p, transformToSuperlayer()); }
