/*
 * Drives the UI as a person would and reads back what the screen shows. Views are found in the
 * windows on screen: the driver's own window alone, or the application's visible windows in level
 * order, back to front. Each candidate must pass `visibleRect`, which rejects hidden, transparent,
 * clipped-away or off-window views. `tapPoint` works out where a touch would actually reach a
 * view. Taps, drags, typing, keys and alert presses are turned into touches or responder calls,
 * and each is followed by running the main run loop so its effects are in place before the next
 * query. Alert and toast recognition come from hooks held in function-local statics that every
 * driver shares.
 */
#include "UIDriver.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/NSRunLoop.h"
#include "render/ScreenSurface.h"
#include "render/ViewRenderer.h"
#include "uikit/UIAlertBox.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIImage.h"
#include "uikit/UIResponder.h"
#include "uikit/UIHardwareKeyboard.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"
#include "unicode/Utf8.h"

namespace {

// When this hook is set, `alertTexts` uses it for every window and skips the built-in alert box
// lookup entirely.
std::function<std::vector<std::string>(UIWindow*)>& alertTextsHook() {
  static std::function<std::vector<std::string>(UIWindow*)> hook;
  return hook;
}
// When set, `pressAlertButton(title)` goes only through this hook; the index form never consults
// it.
std::function<bool(UIWindow*, const std::string&)>& alertPressHook() {
  static std::function<bool(UIWindow*, const std::string&)> hook;
  return hook;
}
std::function<bool(const UIView&)>& toastClassifier() {
  // By default, a view whose class name contains "HUD" or "Toast" counts as a toast.
  static std::function<bool(const UIView&)> hook = [](const UIView& v) {
    std::string c = v.className();
    return c.find("HUD") != std::string::npos || c.find("Toast") != std::string::npos;
  };
  return hook;
}

// Written as a negated positive test, so a NaN width or height also counts as empty.
bool isEmpty(CGRect r) { return !(r.size.width > 0 && r.size.height > 0); }

// All views of the tree, receiver first, subviews in order (back to front).
void walk(const std::shared_ptr<UIView>& view, const std::function<void(const std::shared_ptr<UIView>&)>& visit) {
  if (!view) return;
  visit(view);
  // `auto` copies the subview list, so a visitor that changes the tree does not disturb this loop.
  auto subs = view->subviews();
  for (const auto& sub : subs) walk(sub, visit);
}

// The windows a person sees, back to front: the driver's own, or the application's.
std::vector<std::shared_ptr<UIWindow>> screenWindows(const std::shared_ptr<UIWindow>& own) {
  // The driver's own window is used alone and is not checked for being hidden.
  if (own) return {own};
  std::vector<std::shared_ptr<UIWindow>> list;
  for (const auto& w : UIApplication::sharedApplication().windows()) {
    if (w && !w->isHidden()) list.push_back(w);
  }
  // A stable sort keeps the application's order among windows of equal level; the front-most
  // window ends up last.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel < b->windowLevel; });
  return list;
}

std::string textOf(const UIView& view) { return view.visibleText(); }

// A button's title label repeats the button's text; only the outer view counts as the match.
bool repeatsParent(const std::shared_ptr<UIView>& view, const std::string& text) {
  auto parent = view->superview();
  return parent && parent->visibleText() == text;
}

// Image names are compared without a ".png" ending ("14" is "14.png").
bool sameImageName(std::string a, std::string b) {
  for (auto* s : {&a, &b}) {
    // The ending is cut only from names longer than four characters, so ".png" by itself stays as
    // it is.
    if (s->size() > 4 && s->compare(s->size() - 4, 4, ".png") == 0) s->resize(s->size() - 4);
  }
  return a == b;
}

// A button's image view shows the button's image; only the button matches.
bool repeatsParentImage(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIImage>& image) {
  auto parent = view->superview();
  return parent && parent->visibleImage() == image;
}

// "10/3" gives {10, 3}, and empty pieces are skipped, so "/10//3/" gives the same. A piece with no
// leading number gives an empty path, which matches nothing; `stoi` reads a leading number, so
// "3x" counts as 3.
std::vector<int> parseTagPath(const std::string& path) {
  std::vector<int> tags;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part.empty()) continue;
    try {
      tags.push_back(std::stoi(part));
    } catch (const std::exception&) {
      return {};
    }
  }
  return tags;
}

// Code points of UTF-8 text, each as its own string.
std::vector<std::string> splitCodePoints(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    // A byte that starts no character is one piece of its own.
    const size_t len = Utf8::decode(text, i).length;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

// The match number is shown 1-based and only when it is not the first, so index 1 prints "#2".
std::string UILocator::describe() const {
  std::ostringstream out;
  switch (kind) {
    case Kind::Text: out << "text \"" << value << "\""; break;
    case Kind::AccessibilityLabel: out << "label \"" << value << "\""; break;
    case Kind::ClassName: out << "class " << value; break;
    case Kind::TagPath: out << "tag " << value; break;
    case Kind::ImageName: out << "image " << value; break;
    case Kind::Placeholder: out << "placeholder \"" << value << "\""; break;
    case Kind::Point: out << "point (" << point.x << ", " << point.y << ")"; break;
  }
  if (index > 0) out << " #" << (index + 1);
  return out.str();
}

// Falls back from the driver's own window to the key window, then to the application's last
// window.
std::shared_ptr<UIWindow> UIDriver::window() const {
  if (window_) return window_;
  auto& app = UIApplication::sharedApplication();
  if (auto key = app.keyWindow()) return key;
  return app.lastWindow();
}

CGRect UIDriver::visibleRect(const std::shared_ptr<UIView>& view) const {
  if (!view) return CGRectZero;
  auto win = view->window();
  if (!win) return CGRectZero;
  auto windows = screenWindows(window_);
  // A view in a window that is not on screen is invisible; when the driver has its own window,
  // that includes every other window.
  if (std::find(windows.begin(), windows.end(), win) == windows.end()) return CGRectZero;
  for (auto v = view; v; v = v->superview()) {
    // The view and each of its ancestors must be shown with an alpha of at least 0.01.
    if (v->isHidden() || v->alpha() < 0.01) return CGRectZero;
  }
  CGRect rect = view->convertRectToView(view->bounds(), nullptr);
  for (auto a = view->superview(); a; a = a->superview()) {
    // Every clipping ancestor cuts the rectangle down; once nothing is left, later ancestors need
    // not be checked.
    if (a->clipsToBounds()) rect = CGRectIntersection(rect, a->convertRectToView(a->bounds(), nullptr));
    if (isEmpty(rect)) return CGRectZero;
  }
  rect = CGRectIntersection(rect, win->bounds());
  return isEmpty(rect) ? CGRectZero : rect;
}

bool UIDriver::isVisible(const std::shared_ptr<UIView>& view) const { return !isEmpty(visibleRect(view)); }

std::vector<std::shared_ptr<UIView>> UIDriver::findAll(const UILocator& locator) const {
  std::vector<std::shared_ptr<UIView>> exact, partial;
  auto windows = screenWindows(window_);
  // Layout runs first, so frames and texts reflect pending changes before matching.
  for (const auto& w : windows) w->layoutTree();

  if (locator.kind == UILocator::Kind::Point) {
    // A point goes to the front-most window with something under it; that view's visibility is not
    // checked.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (auto hit = (*it)->hitTest(locator.point, nullptr)) return {hit};
    }
    return {};
  }
  if (locator.kind == UILocator::Kind::TagPath) {
    auto tags = parseTagPath(locator.value);
    if (tags.empty()) return {};
    // Windows are tried front to back. Each tag is looked up below the view reached so far, and
    // the first window whose whole path resolves to a visible view wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      std::shared_ptr<UIView> at = *it;
      for (int tag : tags) {
        // viewWithTag answers the receiver itself for a matching tag; look below it.
        std::shared_ptr<UIView> next;
        for (const auto& sub : at->subviews()) {
          if ((next = sub->viewWithTag(tag))) break;
        }
        at = next;
        if (!at) break;
      }
      if (at && isVisible(at)) return {at};
    }
    return {};
  }

  // Matches are collected in tree order, windows back to front, and a locator's index counts in
  // that order.
  for (const auto& w : windows) {
    walk(w, [&](const std::shared_ptr<UIView>& v) {
      switch (locator.kind) {
        case UILocator::Kind::Text: {
          std::string t = textOf(*v);
          if (t.empty() || repeatsParent(v, t)) return;
          if (t == locator.value) exact.push_back(v);
          else if (t.find(locator.value) != std::string::npos) partial.push_back(v);
          break;
        }
        case UILocator::Kind::AccessibilityLabel:
          if (v->accessibilityLabel == locator.value || v->accessibilityIdentifier == locator.value) exact.push_back(v);
          break;
        case UILocator::Kind::ClassName:
          if (v->className() == locator.value) exact.push_back(v);
          break;
        case UILocator::Kind::Placeholder: {
          auto field = std::dynamic_pointer_cast<UITextField>(v);
          if (!field || field->placeholder().empty()) return;
          if (field->placeholder() == locator.value) exact.push_back(v);
          else if (field->placeholder().find(locator.value) != std::string::npos) partial.push_back(v);
          break;
        }
        case UILocator::Kind::ImageName: {
          auto image = v->visibleImage();
          if (!image || repeatsParentImage(v, image)) return;
          if (sameImageName(image->name(), locator.value)) exact.push_back(v);
          break;
        }
        default:
          break;
      }
    });
  }
  // The choice between exact and partial matches is made before visibility filtering, so exact
  // matches that are all off screen leave the result empty even when partial ones are visible.
  auto& found = exact.empty() ? partial : exact;
  std::vector<std::shared_ptr<UIView>> visible;
  for (const auto& v : found) {
    if (isVisible(v)) visible.push_back(v);
  }
  return visible;
}

std::shared_ptr<UIView> UIDriver::find(const UILocator& locator) const {
  auto all = findAll(locator);
  // An index past the visible matches gives null, which the tap methods report as not found.
  if (locator.index >= all.size()) return nullptr;
  return all[locator.index];
}

std::vector<std::string> UIDriver::texts() const {
  std::vector<std::string> out;
  for (const auto& w : screenWindows(window_)) {
    w->layoutTree();
    walk(w, [&](const std::shared_ptr<UIView>& v) {
      std::string t = textOf(*v);
      // Text repeated by a parent, such as a button's title label, is left out, so each button's
      // title appears once.
      if (t.empty() || repeatsParent(v, t) || !isVisible(v)) return;
      out.push_back(t);
    });
  }
  return out;
}

// Substring match over the visible texts first, then the alert texts.
bool UIDriver::hasText(const std::string& text) const {
  for (const auto& t : texts()) {
    if (t.find(text) != std::string::npos) return true;
  }
  for (const auto& t : alertTexts()) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

bool UIDriver::showsText(const std::string& text) const {
  // Also counts a visible view whose accessibility label or identifier equals the text exactly.
  return hasText(text) || !findAll(UILocator::label(text)).empty();
}

std::vector<std::string> UIDriver::toastTexts() const {
  std::vector<std::string> out;
  for (const auto& w : screenWindows(window_)) {
    walk(w, [&](const std::shared_ptr<UIView>& v) {
      // A toast view's own text is taken when it has one; otherwise the texts of its visible
      // descendants are. No layout is run first.
      if (!toastClassifier()(*v) || !isVisible(v)) return;
      std::string t = v->visibleText();
      if (!t.empty()) {
        out.push_back(t);
        return;
      }
      walk(v, [&](const std::shared_ptr<UIView>& inner) {
        std::string s = inner->visibleText();
        if (!s.empty() && isVisible(inner)) out.push_back(s);
      });
    });
  }
  return out;
}

std::vector<std::string> UIDriver::alertTexts() const {
  std::vector<std::string> out;
  for (const auto& w : screenWindows(window_)) {
    if (alertTextsHook()) {
      auto more = alertTextsHook()(w.get());
      out.insert(out.end(), more.begin(), more.end());
      continue;
    }
    auto box = UIAlertBox::topmostOnWindow(w.get());
    if (box && isVisible(box)) {
      auto more = box->texts();
      out.insert(out.end(), more.begin(), more.end());
    }
  }
  return out;
}

bool UIDriver::reachable(const std::shared_ptr<UIView>& view) const { return tapPoint(view).has_value(); }

// Walks up from the hit view and stops at the target or its first ancestor; returns the first
// enabled control, or the first view with an enabled tap recognizer, in front of the target.
std::shared_ptr<UIView> UIDriver::tapTaker(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& hit) {
  // Only the views in front of it count: the view's own ancestors get the touch either way.
  for (auto v = hit; v && !view->isDescendantOfView(v); v = v->superview()) {
    if (auto control = std::dynamic_pointer_cast<UIControl>(v); control && control->isEnabled()) return v;
    for (const auto& r : v->gestureRecognizers())
      if (r->isEnabled() && std::dynamic_pointer_cast<UITapGestureRecognizer>(r)) return v;
  }
  return nullptr;
}

std::shared_ptr<UIView> UIDriver::coverOf(const std::shared_ptr<UIView>& view) const {
  auto win = view ? view->window() : nullptr;
  // Null for a missing or invisible view, and for one a tap can reach; otherwise, whatever is hit
  // at the centre of its visible part.
  if (!win || !isVisible(view) || tapPoint(view)) return nullptr;
  CGRect r = visibleRect(view);
  return win->hitTest({CGRectGetMidX(r), CGRectGetMidY(r)}, nullptr);
}

std::optional<CGPoint> UIDriver::tapPoint(const std::shared_ptr<UIView>& view) const {
  auto win = view ? view->window() : nullptr;
  if (!win || !isVisible(view)) return std::nullopt;
  CGRect r = visibleRect(view);
  CGPoint centre{CGRectGetMidX(r), CGRectGetMidY(r)};
  // A touch there reaches the view when it lands on the view, inside it, or on an ancestor that
  // takes touches for it (a view that takes none lets them through to what lies beneath).
  // Anything else in front (the keyboard, an overlay) would take the tap instead.
  auto receives = [&](CGPoint p) {
    auto hit = win->hitTest(p, nullptr);
    return hit && (hit == view || hit->isDescendantOfView(view) || view->isDescendantOfView(hit));
  };
  if (receives(centre)) return centre;
  // A view that takes no touch itself (a label's text) is pressed like a finger on it would: a
  // button or a tap lying over its centre takes the tap there.
  if (!view->isUserInteractionEnabled() && tapTaker(view, win->hitTest(centre, nullptr))) return centre;
  // Something covers the centre: try the rest of the visible part, nearest to the centre first.
  std::vector<CGPoint> probes;
  // A 7 × 7 grid at eighths of the visible rectangle; a view 80 wide at x 0 is probed at x 10, 20,
  // … 70. Sorted by distance, the points nearest the centre are tried first.
  for (int i = 1; i < 8; ++i)
    for (int j = 1; j < 8; ++j)
      probes.push_back({r.origin.x + r.size.width * i / 8, r.origin.y + r.size.height * j / 8});
  std::sort(probes.begin(), probes.end(), [&](const CGPoint& a, const CGPoint& b) {
    return std::hypot(a.x - centre.x, a.y - centre.y) < std::hypot(b.x - centre.x, b.y - centre.y);
  });
  for (const auto& p : probes) {
    if (receives(p)) return p;
  }
  return std::nullopt;
}

void UIDriver::touch(int phase, CGPoint point) {
  // The touch goes to the front-most window that has something under the point.
  auto windows = screenWindows(window_);
  std::shared_ptr<UIWindow> target;
  // The Began phase picks the window and remembers it here, so Moved, Ended and Cancelled reach
  // the same window even after the point leaves it. The static is shared by every driver.
  static std::weak_ptr<UIWindow> touching;
  if (phase == static_cast<int>(UITouchPhase::Began)) {
    for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it) {
      if ((*it)->hitTest(point, nullptr)) target = *it;
    }
    if (!target) target = window();
    touching = target;
  } else {
    target = touching.lock();
    if (!target) target = window();
  }
  if (!target) return;
  target->sendTouch(static_cast<UITouchPhase>(phase), point);
  // The loop runs after every phase, so handlers see each phase settle before the next one.
  NSRunLoop::main().runUntilIdle();
}

void UIDriver::tapAt(CGPoint point) {
  for (const auto& w : screenWindows(window_)) w->layoutTree();
  touch(static_cast<int>(UITouchPhase::Began), point);
  touch(static_cast<int>(UITouchPhase::Ended), point);
}

bool UIDriver::tap(const std::shared_ptr<UIView>& view) {
  const auto point = tapPoint(view);
  if (!point) return false;
  tapAt(*point);
  return true;
}

bool UIDriver::tap(const UILocator& locator) {
  if (locator.kind == UILocator::Kind::Point) {
    tapAt(locator.point);
    return true;
  }
  return tap(find(locator));
}

void UIDriver::doubleTapAt(CGPoint point) {
  tapAt(point);
  // Advances the run-loop clock 0.05 s between the two taps.
  advance(0.05);
  tapAt(point);
}

bool UIDriver::doubleTap(const UILocator& locator) {
  if (locator.kind == UILocator::Kind::Point) {
    doubleTapAt(locator.point);
    return true;
  }
  const auto point = tapPoint(find(locator));
  if (!point) return false;
  doubleTapAt(*point);
  return true;
}

void UIDriver::longPressAt(CGPoint point, double seconds) {
  for (const auto& w : screenWindows(window_)) w->layoutTree();
  touch(static_cast<int>(UITouchPhase::Began), point);
  // Holding advances the run-loop clock rather than waiting in real time.
  advance(seconds);
  touch(static_cast<int>(UITouchPhase::Ended), point);
}

bool UIDriver::longPress(const UILocator& locator, double seconds) {
  if (locator.kind == UILocator::Kind::Point) {
    longPressAt(locator.point, seconds);
    return true;
  }
  const auto point = tapPoint(find(locator));
  if (!point) return false;
  longPressAt(*point, seconds);
  return true;
}

bool UIDriver::swipe(SwipeDirection direction, const std::optional<UILocator>& on, double distance) {
  CGRect area;
  if (on) {
    auto view = on->kind == UILocator::Kind::Point ? nullptr : find(*on);
    if (on->kind == UILocator::Kind::Point) {
      // A point gets a 200 × 200 area centred on it.
      area = CGRectMake(on->point.x - 100, on->point.y - 100, 200, 200);
    } else {
      if (!view) return false;
      area = visibleRect(view);
    }
  } else {
    auto w = window();
    if (!w) return false;
    area = w->bounds();
  }
  bool horizontal = direction == SwipeDirection::Left || direction == SwipeDirection::Right;
  // The default distance is 60% of the area's extent along the swipe, and at least 60: a window
  // 375 wide swiped left moves from its centre + 112.5 to its centre − 112.5.
  if (distance <= 0) distance = std::max(60.0, (horizontal ? area.size.width : area.size.height) * 0.6);
  CGPoint c{CGRectGetMidX(area), CGRectGetMidY(area)};
  CGPoint from = c, to = c;
  switch (direction) {
    case SwipeDirection::Left: from.x += distance / 2; to.x -= distance / 2; break;
    case SwipeDirection::Right: from.x -= distance / 2; to.x += distance / 2; break;
    case SwipeDirection::Up: from.y += distance / 2; to.y -= distance / 2; break;
    case SwipeDirection::Down: from.y -= distance / 2; to.y += distance / 2; break;
  }
  drag(from, to, 0.15, 6);
  return true;
}

void UIDriver::drag(CGPoint from, CGPoint to, double seconds, int steps, bool holdBeforeLift) {
  moveTouch(from, to, seconds, steps);
  // Pan holds still for 0.3 s of run-loop time and sends one more Moved at the end point before
  // lifting.
  if (holdBeforeLift) {
    advance(0.3);
    touch(static_cast<int>(UITouchPhase::Moved), to);
  }
  touch(static_cast<int>(UITouchPhase::Ended), to);
}

void UIDriver::dragCancelled(CGPoint from, CGPoint to, double seconds, int steps) {
  moveTouch(from, to, seconds, steps);
  touch(static_cast<int>(UITouchPhase::Cancelled), to);
}

void UIDriver::moveTouch(CGPoint from, CGPoint to, double seconds, int steps) {
  for (const auto& w : screenWindows(window_)) w->layoutTree();
  // Each of at least one step advances seconds/steps and moves to fraction i/steps, so the last
  // step lands exactly on `to`. 0.5 s in 10 steps gives 0.05 s per step.
  steps = std::max(1, steps);
  touch(static_cast<int>(UITouchPhase::Began), from);
  for (int i = 1; i <= steps; ++i) {
    advance(seconds / steps);
    double f = static_cast<double>(i) / steps;
    touch(static_cast<int>(UITouchPhase::Moved), {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
}

std::shared_ptr<UIView> UIDriver::firstResponderView() const {
  auto responder = UIResponder::currentFirstResponder();
  return std::dynamic_pointer_cast<UIView>(responder);
}

bool UIDriver::type(const std::string& text) {
  auto responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  // One key at a time, so delegates see each change as they would from a keyboard.
  for (const auto& key : splitCodePoints(text)) {
    // A newline in a text field acts as its return key; for other responders it is inserted like
    // any other key.
    if (key == "\n") {
      if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
        field->returnKey();
        NSRunLoop::main().runUntilIdle();
        continue;
      }
    }
    // The keys of the field's keyboard: a digit pad has no letters.
    std::string typed = UIHardwareKeyboard::typable(responder, key);
    // A key that the field's keyboard cannot produce is dropped, and typing still reports success.
    if (typed.empty()) continue;
    responder->insertText(typed);
    NSRunLoop::main().runUntilIdle();
    // The responder may change while typing (a return that moves to the next field).
    if (auto now = UIResponder::currentFirstResponder()) responder = now;
    else break;
  }
  return true;
}

bool UIDriver::deleteBackward(int count) {
  auto responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  // The responder is read once; a count of 0 deletes nothing and still succeeds.
  for (int i = 0; i < count; ++i) responder->deleteBackward();
  NSRunLoop::main().runUntilIdle();
  return true;
}

bool UIDriver::fill(const UILocator& field, const std::string& text) {
  auto view = find(field);
  if (!tap(view)) return false;
  // The tap must have made this very view first responder before its text is replaced; an empty
  // text only clears it.
  if (firstResponderView() != view) return false;
  clearText();
  return text.empty() || type(text);
}

bool UIDriver::clearText() {
  auto responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  // Everything goes, wherever the caret stands.
  responder->moveCaret(UIResponder::CaretMove::End);
  auto remaining = [&]() -> std::size_t {
    // Length in UTF-16 units; responders that are neither a text field nor a text view count as
    // empty and get no deletions.
    if (auto f = std::dynamic_pointer_cast<UITextField>(responder)) return utf16Length(f->text());
    if (auto t = std::dynamic_pointer_cast<UITextView>(responder)) return utf16Length(t->text());
    return 0;
  };
  // Bounded: a delegate may refuse deletions.
  for (std::size_t left = remaining(), guard = 0; left > 0 && guard < 10000; ++guard) {
    responder->deleteBackward();
    std::size_t now = remaining();
    // A deletion that does not shorten the text ends the loop instead of spinning until the guard
    // runs out.
    if (now >= left) break;
    left = now;
  }
  NSRunLoop::main().runUntilIdle();
  return true;
}

bool UIDriver::pressReturn() {
  auto responder = UIResponder::currentFirstResponder();
  if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) {
    field->returnKey();
  } else if (responder) {
    responder->insertText("\n");
  } else {
    return false;
  }
  NSRunLoop::main().runUntilIdle();
  return true;
}

bool UIDriver::pressKey(UIHardwareKey key) {
  bool done = UIHardwareKeyboard::pressKey(key);
  NSRunLoop::main().runUntilIdle();
  return done;
}

bool UIDriver::pressAlertButton(const std::string& title) {
  auto windows = screenWindows(window_);
  if (alertPressHook()) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      // With the hook set, windows are tried front to back and the first one that accepts the
      // title wins.
      if (alertPressHook()(it->get(), title)) {
        NSRunLoop::main().runUntilIdle();
        return true;
      }
    }
    return false;
  }
  // The front-most alert or sheet: its button titled so takes a real tap.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto box = UIAlertBox::topmostOnWindow(it->get());
    if (!box || !isVisible(box)) continue;
    const auto& choices = box->choices();
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // Titles must match exactly; the position found here goes to the index form, which finds the
      // same front-most box again.
      if (choices[i].title != title) continue;
      return pressAlertButton(static_cast<long>(i));
    }
    return false;  // only the front-most box takes presses
  }
  return false;
}

bool UIDriver::pressAlertButton(long index) {
  auto windows = screenWindows(window_);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto box = UIAlertBox::topmostOnWindow(it->get());
    if (!box || !isVisible(box)) continue;
    // An out-of-range index fails at the front-most box without trying boxes behind it.
    if (index < 0 || index >= static_cast<long>(box->choices().size())) return false;
    // A real tap on the button when it can be reached; an alert stays in front of everything on
    // the phone, so when something was added over it the choice is pressed directly.
    std::shared_ptr<UIView> button = box->buttonAtIndex(index);
    // A reachable button gets a real tap and counts as pressed whatever the tap does.
    if (const auto point = button ? tapPoint(button) : std::nullopt) {
      tapAt(*point);
      return true;
    }
    bool ok = box->pressButtonAtIndex(index);
    NSRunLoop::main().runUntilIdle();
    return ok;
  }
  return false;
}

void UIDriver::advance(double seconds) { NSRunLoop::main().advance(seconds); }

void UIDriver::runUntilIdle() { NSRunLoop::main().runUntilIdle(); }

bool UIDriver::waitUntil(const std::function<bool()>& predicate, double timeout) {
  return NSRunLoop::main().runUntil(predicate, timeout);
}

bool UIDriver::waitForText(const std::string& text, double timeout) {
  return waitUntil([&] { return hasText(text); }, timeout);
}

Value UIDriver::dumpView(const std::shared_ptr<UIView>& view) {
  Value node = Value::object();
  node["class"] = view->className();
  // A view that is attached reports its frame in coordinates converted with a nil view; a detached
  // one, its own frame. The following line makes a window report its own frame.
  CGRect f = view->window() || view->superview() ? view->convertRectToView(view->bounds(), nullptr) : view->frame();
  if (dynamic_cast<UIWindow*>(view.get())) f = view->frame();
  node["frame"] = Value::array({f.origin.x, f.origin.y, f.size.width, f.size.height});
  std::string text = view->visibleText();
  if (!text.empty()) node["text"] = text;
  if (auto image = view->visibleImage()) node["image"] = image->name();
  node["hidden"] = view->isHidden();
  node["alpha"] = view->alpha();
  node["tag"] = view->tag();
  if (auto control = std::dynamic_pointer_cast<UIControl>(view)) {
    node["enabled"] = control->isEnabled();
    node["selected"] = control->isSelected();
  }
  // Optional keys appear only when they carry something, such as a label or interaction turned
  // off.
  if (!view->accessibilityLabel.empty()) node["accessibilityLabel"] = view->accessibilityLabel;
  if (!view->isUserInteractionEnabled()) node["userInteractionEnabled"] = false;
  Value subs = Value::array();
  for (const auto& sub : view->subviews()) subs.push_back(dumpView(sub));
  if (!subs.empty()) node["subviews"] = subs;
  return node;
}

Value UIDriver::dumpTree() const {
  auto w = window();
  // With no window the dump is a null value, which the file form writes as null.
  if (!w) return nullptr;
  w->layoutTree();
  return dumpView(w);
}

bool UIDriver::dumpTree(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << dumpTree().dump(2) << "\n";
  return static_cast<bool>(out);
}

bool UIDriver::screenshot(const std::string& path, double scale) const {
  auto windows = screenWindows(window_);
  if (windows.empty()) return false;
  // Every visible window in its level order, as the screen shows them.
  CGRect screen = windows.front()->frame();
  for (const auto& w : windows) screen = CGRectUnion(screen, w->frame());
  ScreenSurface frame(screen.size, scale);
  ViewRenderer::drawWindows(frame.context(), windows, screen.origin);
  return frame.writePNG(path);
}

void UIDriver::setAlertHooks(std::function<std::vector<std::string>(UIWindow*)> texts,
                             std::function<bool(UIWindow*, const std::string&)> press) {
  // Empty functions restore the built-in alert lookups; the hooks apply to every driver.
  alertTextsHook() = std::move(texts);
  alertPressHook() = std::move(press);
}

void UIDriver::setToastClassifier(std::function<bool(const UIView&)> isToast) {
  // An empty function is ignored, so the classifier last set stays in force.
  if (isToast) toastClassifier() = std::move(isToast);
}
