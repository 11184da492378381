/*
 * Implements the view tree on top of a CALayer tree: geometry, visibility and colour are read from
 * and written to the view's layer, and subview changes move the matching sublayers to follow the
 * subview order. Inserting and removing send will and did notifications for superview and window
 * in a fixed order, and give a controller's root view its appearance calls. Layout marks climb the
 * tree as subtreeNeedsLayout_ flags, and layoutIfNeeded walks down only the marked paths.
 * Animations apply their changes at once; only completion and didStop callbacks are delayed, on a
 * main run loop timer, with their settings kept in one static state.
 */
#include "uikit/UIView.h"

#include <algorithm>

#include "foundation/NSRunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// The layer behind a view: tells the view when its size changes.
class ViewLayer : public CALayer {
 public:
  // Called by geometryChanged when the size changes; UIView sets it to a lambda holding the view
  // raw.
  std::function<void()> onSize;

 protected:
  void geometryChanged(bool sizeChanged) override {
    // Only size changes reach the view; a move alone does not.
    if (sizeChanged && onSize) onSize();
  }
};

// Process-wide state shared by every animation call.
struct AnimationState {
  // Nesting count of open animation blocks; block animations and begin/commit both raise and lower
  // it.
  int depth = 0;
  bool enabled = true;
  std::string pendingName;
  // Default duration for begin/commit, reset by each beginAnimations.
  double pendingDuration = 0.2;
  std::function<void()> pendingDidStop;
  std::string lastName;
  double lastDuration = 0;
};

// The size hook holds its view raw: a layer that may outlive the view, or that it gives up, loses it.
void detachSizeHook(const std::shared_ptr<CALayer>& layer) {
  // Only layers made by UIView carry the hook; other CALayer types are left alone.
  if (auto* vl = dynamic_cast<ViewLayer*>(layer.get())) vl->onSize = nullptr;
}

AnimationState& animationState() {
  // A function-local static is built on first use, so it exists before any call that needs it.
  static AnimationState s;
  return s;
}

}  // namespace

UIView::UIView() : UIView(CGRectZero) {}

UIView::UIView(CGRect frame) {
  auto layer = std::make_shared<ViewLayer>();
  // Captures this raw; the destructor and setLayer clear it through detachSizeHook before the view
  // is gone.
  layer->onSize = [this] { boundsSizeChanged(); };
  layer_ = layer;
  layer_->setFrame(frame);
}

UIView::~UIView() {
  // Cleared first so a layer still held elsewhere cannot call back into a destroyed view.
  detachSizeHook(layer_);
  // Subviews outlive nothing here; their layers leave this layer with them.
  for (auto& sub : subviews_) sub->superview_.reset();
}

void UIView::setLayer(std::shared_ptr<CALayer> layer) {
  if (!layer) return;
  // The new layer takes the current frame so the view's geometry does not jump; it gets no size
  // hook from here.
  layer->setFrame(layer_->frame());
  detachSizeHook(layer_);
  layer_ = std::move(layer);
}

void UIView::attachLayer() {
  // Links the layer back to its view lazily, since shared_from_this cannot be used in the
  // constructor.
  if (layer_->view_.expired()) {
    auto self = std::static_pointer_cast<UIView>(const_cast<UIView*>(this)->shared_from_this());
    layer_->view_ = self;
  }
}

const std::shared_ptr<CALayer>& UIView::layer() const {
  // Same lazy back-link, but weak_from_this gives an empty pointer for a view not owned by a
  // shared_ptr instead of throwing.
  if (layer_->view_.expired()) {
    auto weak = const_cast<UIView*>(this)->weak_from_this();
    if (auto strong = weak.lock()) layer_->view_ = std::static_pointer_cast<UIView>(strong);
  }
  return layer_;
}

CGRect UIView::frame() const { return layer_->frame(); }
void UIView::setFrame(CGRect f) { layer_->setFrame(f); }
CGRect UIView::bounds() const { return layer_->bounds(); }
void UIView::setBounds(CGRect b) { layer_->setBounds(b); }
CGPoint UIView::center() const { return layer_->position(); }
void UIView::setCenter(CGPoint c) { layer_->setPosition(c); }
CGAffineTransform UIView::transform() const { return layer_->affineTransform(); }
void UIView::setTransform(CGAffineTransform t) { layer_->setAffineTransform(t); }

double UIView::alpha() const { return layer_->opacity(); }
// Alpha is clamped to 0..1, e.g. 1.5 becomes 1 and -0.2 becomes 0.
void UIView::setAlpha(double a) { layer_->setOpacity(std::clamp(a, 0.0, 1.0)); }
bool UIView::isHidden() const { return layer_->isHidden(); }
void UIView::setHidden(bool h) { layer_->setHidden(h); }
std::shared_ptr<UIColor> UIView::backgroundColor() const { return layer_->backgroundColor(); }
void UIView::setBackgroundColor(std::shared_ptr<UIColor> c) { layer_->setBackgroundColor(std::move(c)); }
bool UIView::clipsToBounds() const { return layer_->masksToBounds(); }
void UIView::setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }

std::shared_ptr<UIColor> UIView::tintColor() const {
  // Walks up the superviews; the nearest explicit tint wins, otherwise system blue.
  for (const UIView* v = this; v; v = v->superview_.lock().get())
    if (v->tintColor_) return v->tintColor_;
  return UIColor::systemBlueColor();
}

void UIView::setTintColor(std::shared_ptr<UIColor> c) {
  tintColor_ = std::move(c);
  // Depth-first walk without recursion; a subview with its own tint is skipped with everything
  // under it, since its tint did not change.
  std::vector<UIView*> pending{this};
  while (!pending.empty()) {
    UIView* v = pending.back();
    pending.pop_back();
    v->tintColorDidChange();
    for (const auto& sub : v->subviews_)
      if (!sub->tintColor_) pending.push_back(sub.get());
  }
}

std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
  // Pre-order search: this view first, then each subview's tree in array order.
  if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
  for (auto& sub : subviews_)
    if (auto found = sub->viewWithTag(tag)) return found;
  return nullptr;
}

std::shared_ptr<UIWindow> UIView::window() const {
  auto super = superview();
  // The window comes from the top of the superview chain; a view with no superview has none here.
  return super ? super->window() : nullptr;
}

bool UIView::isDescendantOfView(const std::shared_ptr<UIView>& view) const {
  if (!view) return false;
  for (const UIView* v = this; v; v = v->superview_.lock().get())
    if (v == view.get()) return true;
  return false;
}

void UIView::notifyWindowChange(const std::shared_ptr<UIWindow>& window, bool will) {
  // Held so a callback that removes the view cannot destroy it mid-walk.
  auto keep = shared_from_this();
  if (will) {
    willMoveToWindow(window);
  } else {
    if (window)
      if (auto bar = std::dynamic_pointer_cast<UINavigationBar>(keep)) window->addNavigationBar({}, bar);
    didMoveToWindow();
    // A controller's view entering or leaving the screen outside a container transition (a child
    // controller's view added by hand) gives the controller its appearance calls.
    auto vc = controller_.lock();
    // Only when this view is the controller's loaded root view.
    if (vc && vc->viewIfLoaded().get() == this) {
      // isAppearing prevents a second appearance call when a container transition already sent
      // one.
      if (window && !vc->isAppearing()) {
        vc->beginAppearanceTransition(true, false);
        vc->endAppearanceTransition();
      } else if (!window && vc->isAppearing()) {
        vc->beginAppearanceTransition(false, false);
        vc->endAppearanceTransition();
      }
    }
  }
  // Copied so callbacks that add or remove subviews do not invalidate the iteration.
  auto subs = subviews_;
  for (auto& sub : subs) sub->notifyWindowChange(window, will);
}

void UIView::insertSubviewAt(std::shared_ptr<UIView> view, std::size_t index) {
  if (!view || view.get() == this) return;
  // A view cannot become a subview of its own descendant.
  if (isDescendantOfView(view)) return;
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  // Both layers are linked to their views before any sublayer moves.
  attachLayer();
  view->attachLayer();
  auto oldSuper = view->superview();
  // Reordering within this view: no superview or window notifications, only array and layer order
  // change.
  if (oldSuper.get() == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t at = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // Removing the view shifted later entries down by one: among A, B, C, D, moving B to index 3
    // gives index 2 of A, C, D, so B ends up just before D as asked.
    if (at < index && index > 0) --index;
    // An index past the end appends.
    index = std::min(index, subviews_.size());
    // The layer goes just below the layer of the subview now at that index, so sublayer order
    // follows subviews_.
    if (index < subviews_.size()) layer_->insertSublayerBelow(view->layer_, subviews_[index]->layer_);
    else layer_->addSublayer(view->layer_);
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    subviewsReordered();
    return;
  }
  // Windows are compared before the move so window notifications go out only when the window
  // really changes.
  auto oldWindow = view->window();
  auto newWindow = window();
  view->willMoveToSuperview(self);
  // Will-notifications go out before anything moves; did-notifications after the view is in place.
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow, true);
  if (oldSuper) {
    oldSuper->willRemoveSubview(view);
    auto& v = oldSuper->subviews_;
    // Taken out of the old superview directly, not through removeFromSuperview, so a first
    // responder inside it is not asked to resign.
    v.erase(std::remove(v.begin(), v.end(), view), v.end());
    view->layer_->removeFromSuperlayer();
  }
  index = std::min(index, subviews_.size());
  if (index < subviews_.size()) layer_->insertSublayerBelow(view->layer_, subviews_[index]->layer_);
  else layer_->addSublayer(view->layer_);
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = self;
  setNeedsLayout();
  didAddSubview(view);
  view->didMoveToSuperview();
  if (oldWindow != newWindow) view->notifyWindowChange(newWindow, false);
  // Checked again because a callback above may already have moved the view elsewhere.
  if (view->superview().get() == this) subviewsReordered();
}

void UIView::addSubview(std::shared_ptr<UIView> view) {
  // Null is ignored. For an existing subview the index one past the end survives the decrement for
  // its own removal: with 3 subviews it is 4, then 3, then clamped to 2, the end.
  if (!view) return;
  // Adding an existing subview again brings it to the front.
  insertSubviewAt(view, subviews_.size() + 1);
}

void UIView::insertSubview(std::shared_ptr<UIView> view, std::size_t index) { insertSubviewAt(std::move(view), index); }

void UIView::insertSubviewBelow(std::shared_ptr<UIView> view, const std::shared_ptr<UIView>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // A sibling that is not a subview falls back to adding on top.
  if (it == subviews_.end()) return addSubview(std::move(view));
  insertSubviewAt(std::move(view), static_cast<std::size_t>(it - subviews_.begin()));
}

void UIView::insertSubviewAbove(std::shared_ptr<UIView> view, const std::shared_ptr<UIView>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(std::move(view));
  std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + 1;
  if (view && view->superview().get() == this) {
    auto cur = std::find(subviews_.begin(), subviews_.end(), view);
    // The view sits before the sibling, so taking it out shifts the sibling down by one.
    if (cur < it) --index;
    // Keep the layer just above the sibling's.
    subviews_.erase(cur);
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    // Places the layer directly above the sibling's, whatever the array index.
    layer_->insertSublayerAbove(view->layer_, sibling->layer_);
    subviewsReordered();
    return;
  }
  insertSubviewAt(view, index);
  // insertSubviewAt placed the layer below the next subview's; this puts it directly above the
  // requested sibling's.
  if (view && view->superview().get() == this) layer_->insertSublayerAbove(view->layer_, sibling->layer_);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
  if (!view || view->superview().get() != this) return;
  // The end of subviews_ is the front: hit testing tries it first.
  subviews_.erase(std::remove(subviews_.begin(), subviews_.end(), view), subviews_.end());
  subviews_.push_back(view);
  layer_->addSublayer(view->layer_);
  subviewsReordered();
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
  if (!view || view->superview().get() != this) return;
  subviews_.erase(std::remove(subviews_.begin(), subviews_.end(), view), subviews_.end());
  // Index 0 is the back.
  subviews_.insert(subviews_.begin(), view);
  layer_->insertSublayer(view->layer_, 0);
  subviewsReordered();
}

void UIView::exchangeSubviewAtIndex(std::size_t a, std::size_t b) {
  if (a >= subviews_.size() || b >= subviews_.size() || a == b) return;
  auto va = subviews_[a], vb = subviews_[b];
  // Swaps the two entries in the layer's own sublayer list, without removing and reinserting them.
  auto& subs = layer_->sublayers_;
  auto ia = std::find(subs.begin(), subs.end(), va->layer_), ib = std::find(subs.begin(), subs.end(), vb->layer_);
  // If either layer is not found, only the array entries swap.
  if (ia != subs.end() && ib != subs.end()) std::iter_swap(ia, ib);
  std::swap(subviews_[a], subviews_[b]);
  subviewsReordered();
}

void UIView::removeFromSuperview() {
  auto super = superview();
  if (!super) return;
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  // The first responder inside the removed tree resigns.
  if (auto fr = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder()))
    if (fr->isDescendantOfView(self)) fr->resignFirstResponder();
  // Taken before unlinking, since window() walks the superview chain.
  auto oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(nullptr, true);
  super->willRemoveSubview(self);
  auto& v = super->subviews_;
  v.erase(std::remove(v.begin(), v.end(), self), v.end());
  // Array entry, layer and weak link are all cleared before didMoveToSuperview, so the view sees
  // itself detached.
  layer_->removeFromSuperlayer();
  superview_.reset();
  // The former superview lays out again to fill the gap.
  super->setNeedsLayout();
  didMoveToSuperview();
  if (oldWindow) notifyWindowChange(nullptr, false);
}

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  // Marks each ancestor until one is already marked; a marked ancestor has marked ancestors of its
  // own, so the walk stops early.
  for (auto up = superview_.lock(); up && !up->subtreeNeedsLayout_; up = up->superview_.lock()) up->subtreeNeedsLayout_ = true;
}

namespace {
// Counts layoutIfNeeded calls that did work, across all views.
unsigned long long gLayoutVisits = 0;
}  // namespace

unsigned long long UIView::layoutVisits() { return gLayoutVisits; }

void UIView::layoutIfNeeded() {
  // Unmarked subtree: returns at once, so a pass visits only marked paths.
  if (!needsLayout_ && !subtreeNeedsLayout_) return;
  ++gLayoutVisits;
  auto keep = shared_from_this();
  // Cleared before any layout runs, so a mark set during the pass climbs through this view again
  // and is seen by the checks below.
  subtreeNeedsLayout_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    auto vc = controller_.lock();
    // A controller gets layout callbacks only for its own root view.
    if (vc && vc->viewIfLoaded().get() != this) vc = nullptr;
    if (vc) {
      // Insets are adjusted before viewWillLayoutSubviews, so the controller already sees them.
      vc->adjustScrollViewInsets();
      vc->viewWillLayoutSubviews();
    }
    layoutSubviews();
    if (vc) vc->viewDidLayoutSubviews();
  }
  // In order, each subview's marks read when its turn comes: one marked while an earlier one lays
  // out is laid out in this pass. Only marked ones are held while they lay out.
  for (std::size_t i = 0; i < subviews_.size(); ++i) {
    // An index rather than an iterator, with the size re-read each round, because layout may
    // change subviews_.
    if (!subviews_[i]->needsLayout_ && !subviews_[i]->subtreeNeedsLayout_) continue;
    // The copy keeps the subview alive if it is removed while it lays out.
    auto sub = subviews_[i];
    sub->layoutIfNeeded();
  }
  // One missed because the subviews changed under the pass keeps this path marked for the next.
  for (const auto& sub : subviews_)
    if (sub->needsLayout_ || sub->subtreeNeedsLayout_) {
      subtreeNeedsLayout_ = true;
      for (auto up = superview_.lock(); up && !up->subtreeNeedsLayout_; up = up->superview_.lock()) up->subtreeNeedsLayout_ = true;
      break;
    }
}

CGSize UIView::sizeThatFits(CGSize size) const {
  (void)size;
  // The base answer is the current bounds size, so sizeToFit keeps the size unless a subclass
  // answers otherwise.
  return bounds().size;
}

void UIView::sizeToFit() {
  CGSize s = sizeThatFits(bounds().size);
  CGRect f = frame();
  // Keeps the origin and replaces only the size.
  setFrame({f.origin, s});
}

CGAffineTransform UIView::transformToRoot() const {
  CGAffineTransform t = CGAffineTransformIdentity;
  const UIView* v = this;
  while (auto super = v->superview_.lock()) {
    // Composes each view's transform to its superlayer, starting from this view and ending at the
    // root.
    t = CGAffineTransformConcat(t, v->layer_->transformToSuperlayer());
    v = super.get();
  }
  // The root's bounds origin is the window's coordinate origin.
  CGRect rb = v->bounds();
  return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(-rb.origin.x, -rb.origin.y));
}

CGPoint UIView::convertPointToView(CGPoint p, const std::shared_ptr<UIView>& view) const {
  CGPoint root = CGPointApplyAffineTransform(p, transformToRoot());
  // No target view: the point stays in root coordinates.
  if (!view) return root;
  return CGPointApplyAffineTransform(root, CGAffineTransformInvert(view->transformToRoot()));
}

CGPoint UIView::convertPointFromView(CGPoint p, const std::shared_ptr<UIView>& view) const {
  // No source view: p is taken as already in root coordinates.
  CGPoint root = view ? CGPointApplyAffineTransform(p, view->transformToRoot()) : p;
  return CGPointApplyAffineTransform(root, CGAffineTransformInvert(transformToRoot()));
}

CGRect UIView::convertRectToView(CGRect r, const std::shared_ptr<UIView>& view) const {
  CGAffineTransform t = transformToRoot();
  if (view) t = CGAffineTransformConcat(t, CGAffineTransformInvert(view->transformToRoot()));
  return CGRectApplyAffineTransform(r, t);
}

CGRect UIView::convertRectFromView(CGRect r, const std::shared_ptr<UIView>& view) const {
  CGAffineTransform t = view ? view->transformToRoot() : CGAffineTransformIdentity;
  t = CGAffineTransformConcat(t, CGAffineTransformInvert(transformToRoot()));
  return CGRectApplyAffineTransform(r, t);
}

bool UIView::pointInside(CGPoint p, UIEvent* event) const {
  (void)event;
  return CGRectContainsPoint(bounds(), p);
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint p, UIEvent* event) {
  // Hidden, non-interactive or nearly transparent views (alpha below 0.01) never take a hit, nor
  // do their subviews.
  if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  auto subs = subviews_;
  // Front-most subview first, each given the point in its own coordinates.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    CGPoint q = (*it)->layer_->convertFromSuperlayer(p);
    if (auto hit = (*it)->hitTest(q, event)) return hit;
  }
  // No subview took the point, so this view does.
  return std::static_pointer_cast<UIView>(shared_from_this());
}

bool UIView::endEditing(bool force) {
  (void)force;
  // force is ignored; only a first responder inside this view's tree is asked to resign, and its
  // answer is returned.
  auto fr = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
  if (!fr || !fr->isDescendantOfView(std::static_pointer_cast<UIView>(shared_from_this()))) return false;
  return fr->resignFirstResponder();
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time; it leaves its old view first.
  if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
  // Adding it twice to the same view does nothing.
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizer->setView({}, std::static_pointer_cast<UIView>(shared_from_this()));
  recognizers_.push_back(std::move(recognizer));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  if (it == recognizers_.end()) return;
  (*it)->setView({}, nullptr);
  recognizers_.erase(it);
}

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  (void)recognizer;
  return true;
}

std::shared_ptr<UIResponder> UIView::nextResponder() const {
  // A controller's root view hands events to the controller; any other view to its superview.
  if (auto vc = controller_.lock(); vc && vc->viewIfLoaded().get() == this) return vc;
  return superview();
}

// ---- Block animations.

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
  animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
  (void)options;
  auto& st = animationState();
  // The animations block runs synchronously, inside a raised depth count.
  ++st.depth;
  if (animations) animations();
  --st.depth;
  // Negative duration or delay counts as 0, e.g. duration 0.3 with delay -1 waits 0.3 seconds.
  double total = std::max(0.0, duration) + std::max(0.0, delay);
  // With animations disabled the completion runs at once.
  if (!st.enabled) total = 0;
  if (!completion) return;
  if (total <= 0) {
    completion(true);
    return;
  }
  // The completion is passed true here as on the immediate path, after duration plus delay on the
  // main run loop.
  NSRunLoop::main().addTimer(total, [completion = std::move(completion)] { completion(true); });
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
  auto& st = animationState();
  // Restores the earlier setting, so a nested call leaves an outer disable in force.
  bool was = st.enabled;
  st.enabled = false;
  if (actions) actions();
  st.enabled = was;
}

void UIView::beginAnimations(const std::string& name) {
  auto& st = animationState();
  st.pendingName = name;
  st.pendingDuration = 0.2;
  st.pendingDidStop = nullptr;
  // Raised here and lowered by commitAnimations.
  ++st.depth;
}

void UIView::setAnimationDuration(double duration) { animationState().pendingDuration = duration; }
void UIView::setAnimationCurve(int curve) { (void)curve; }
void UIView::setAnimationDelegate(std::function<void()> didStop) { animationState().pendingDidStop = std::move(didStop); }

void UIView::commitAnimations() {
  auto& st = animationState();
  // An unbalanced commit does not drive depth below 0.
  if (st.depth > 0) --st.depth;
  st.lastName = st.pendingName;
  st.lastDuration = st.pendingDuration;
  // Moved out first so a didStop that begins new animations cannot see or clear its own callback.
  if (auto didStop = std::move(st.pendingDidStop)) {
    st.pendingDidStop = nullptr;
    // Runs at once for a zero duration or with animations disabled; otherwise after the duration.
    if (st.pendingDuration <= 0 || !st.enabled) didStop();
    else NSRunLoop::main().addTimer(st.pendingDuration, didStop);
  }
}

std::string UIView::lastAnimationName() { return animationState().lastName; }
double UIView::lastAnimationDuration() { return animationState().lastDuration; }
bool UIView::areAnimationsEnabled() { return animationState().enabled; }
void UIView::setAnimationsEnabled(bool enabled) { animationState().enabled = enabled; }

// ---- Frame accessors. Each setter changes only its own component and keeps the rest of the
// frame, centre or transform.
CGFloat UIView::x() const { return frame().origin.x; }
CGFloat UIView::y() const { return frame().origin.y; }
CGFloat UIView::width() const { return frame().size.width; }
CGFloat UIView::height() const { return frame().size.height; }
CGSize UIView::size() const { return frame().size; }
CGFloat UIView::centerX() const { return center().x; }
CGFloat UIView::centerY() const { return center().y; }
CGFloat UIView::ttx() const { return transform().tx; }
CGFloat UIView::tty() const { return transform().ty; }

void UIView::setX(CGFloat x) {
  CGRect f = frame();
  f.origin.x = x;
  setFrame(f);
}

void UIView::setY(CGFloat y) {
  CGRect f = frame();
  f.origin.y = y;
  setFrame(f);
}

void UIView::setWidth(CGFloat w) {
  CGRect f = frame();
  f.size.width = w;
  setFrame(f);
}

void UIView::setHeight(CGFloat h) {
  CGRect f = frame();
  f.size.height = h;
  setFrame(f);
}

void UIView::setSize(CGSize s) {
  CGRect f = frame();
  f.size = s;
  setFrame(f);
}

// Keeps the other centre coordinate.
void UIView::setCenterX(CGFloat cx) { setCenter({cx, center().y}); }
void UIView::setCenterY(CGFloat cy) { setCenter({center().x, cy}); }

void UIView::setTtx(CGFloat tx) {
  CGAffineTransform t = transform();
  t.tx = tx;
  setTransform(t);
}

void UIView::setTty(CGFloat ty) {
  CGAffineTransform t = transform();
  t.ty = ty;
  setTransform(t);
}
