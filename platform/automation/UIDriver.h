#pragma once
// Uses the app as a person would: finds what is on the screen by its text, accessibility label,
// class or tag path; taps, double-taps, long-presses, swipes and drags through the window's
// touch handling; types into the first responder; presses alert buttons; moves the clock on;
// dumps the window's view tree as JSON and takes screenshots.
//
// The driver works on one window: the one it was given, otherwise the application's key window
// (or its last window when none is key) at the time of each call.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueFwd.h"
#include "quartz/CGGeometry.h"
#include "uikit/UIHardwareKeyboard.h"

class UIView;
class UIWindow;

// What to look for. Text matches a view's visible text exactly first; when no view has exactly
// that text, a view whose text contains it matches. `index` picks among the matches (0-based,
// in tree order, front-most last).
struct UILocator {
  enum class Kind { Text, AccessibilityLabel, ClassName, TagPath, Point, ImageName, Placeholder };
  Kind kind = Kind::Text;
  // The text, label, class name, tag path ("10/3": tag 3 under tag 10), image name (with or
  // without ".png"; a view's image, else its background image) or a text field's placeholder
  // (exactly first, else one that holds it, as for texts).
  std::string value;
  CGPoint point{};     // for Point
  std::size_t index = 0;

  static UILocator text(std::string t, std::size_t index = 0) { return {Kind::Text, std::move(t), {}, index}; }
  static UILocator label(std::string l, std::size_t index = 0) {
    return {Kind::AccessibilityLabel, std::move(l), {}, index};
  }
  static UILocator className(std::string c, std::size_t index = 0) {
    return {Kind::ClassName, std::move(c), {}, index};
  }
  static UILocator tagPath(std::string p) { return {Kind::TagPath, std::move(p), {}, 0}; }
  static UILocator image(std::string name, std::size_t index = 0) {
    return {Kind::ImageName, std::move(name), {}, index};
  }
  static UILocator placeholder(std::string p, std::size_t index = 0) {
    return {Kind::Placeholder, std::move(p), {}, index};
  }
  static UILocator at(CGPoint p) { return {Kind::Point, {}, p, 0}; }
  std::string describe() const;
};

enum class SwipeDirection { Left, Right, Up, Down };

class UIDriver {
 public:
  UIDriver() = default;
  explicit UIDriver(std::shared_ptr<UIWindow> window) : window_(std::move(window)) {}

  std::shared_ptr<UIWindow> window() const;

  // ---- Finding. Only views a person could see count: in the window, not hidden, not fully
  // transparent (themselves or an ancestor), and with some part inside the window and inside
  // every clipping ancestor.
  std::shared_ptr<UIView> find(const UILocator& locator) const;
  std::vector<std::shared_ptr<UIView>> findAll(const UILocator& locator) const;
  std::shared_ptr<UIView> findText(const std::string& text) const { return find(UILocator::text(text)); }
  bool isVisible(const std::shared_ptr<UIView>& view) const;
  // The part of the view a person sees, in window coordinates (empty when none).
  CGRect visibleRect(const std::shared_ptr<UIView>& view) const;
  // Every visible text on the screen, in tree order.
  std::vector<std::string> texts() const;
  // Whether some visible view's text equals or contains `text`.
  bool hasText(const std::string& text) const;
  // Whether the text shows as a reader of the screen finds it: hasText, or a visible view whose
  // accessibility label is the text (a picture button's, found by UILocator::label too).
  bool showsText(const std::string& text) const;
  // Texts of the toasts and progress views on the screen.
  std::vector<std::string> toastTexts() const;
  // Texts shown by open alerts and sheets (titles, messages, buttons).
  std::vector<std::string> alertTexts() const;

  // ---- Touches (window coordinates). Each gesture lets the main queue run after it.
  // A tap at the view's visible centre (or the nearest point of it that the view receives).
  // A view that takes no touch itself (a label) is tapped at its centre through a button or a
  // tap recogniser lying over it there, as a finger on its text would press that.
  // False, and nothing is touched, when the view is not on the screen or something in front of
  // it (the keyboard, an overlay) would take every touch aimed at it.
  bool tap(const UILocator& locator);
  bool tap(const std::shared_ptr<UIView>& view);
  // What lies in front of the view's visible centre and keeps every tap from it; null when the
  // view is not on the screen or can be tapped.
  std::shared_ptr<UIView> coverOf(const std::shared_ptr<UIView>& view) const;
  void tapAt(CGPoint point);
  bool doubleTap(const UILocator& locator);
  void doubleTapAt(CGPoint point);
  bool longPress(const UILocator& locator, double seconds = 1.6);
  void longPressAt(CGPoint point, double seconds = 1.6);
  // A quick stroke of `distance` points (a swipe), from the view's centre or the window's.
  bool swipe(SwipeDirection direction, const std::optional<UILocator>& on = std::nullopt, double distance = 0);
  // A finger moved from one point to another in `steps` moves over `seconds` (a pan or a drag),
  // optionally holding still before lifting so nothing flings.
  void drag(CGPoint from, CGPoint to, double seconds = 0.5, int steps = 10, bool holdBeforeLift = false);
  // The same moves, but the system takes the touch away at the end (phase Cancelled) instead of
  // the finger lifting.
  void dragCancelled(CGPoint from, CGPoint to, double seconds = 0.5, int steps = 10);

  // ---- Typing into the first responder. False when nothing is first responder. A digit-pad
  // field takes only what its pad could type, as from the keys.
  bool type(const std::string& text);
  bool deleteBackward(int count = 1);
  // Removes all the text of the first responder (a text field or text view).
  bool clearText();
  // Taps the field (a text field or text view), removes its text and types the new one. False
  // when it cannot be tapped or does not become first responder.
  bool fill(const UILocator& field, const std::string& text);
  // The return key of a text field.
  bool pressReturn();
  // A key of a hardware keyboard, as the desktop window delivers it (Tab between fields, Return
  // and Escape on alerts). False when it did nothing.
  bool pressKey(UIHardwareKey key);
  std::shared_ptr<UIView> firstResponderView() const;

  // ---- Alerts: presses a button of the front-most alert or sheet, by title or by index.
  bool pressAlertButton(const std::string& title);
  bool pressAlertButton(long index);

  // ---- Time: moves the run-loop clock on (fires due timers), or runs what is queued.
  void advance(double seconds);
  void runUntilIdle();
  // Pumps the loop in real time until the text shows (network replies); false on time-out.
  bool waitForText(const std::string& text, double timeout);
  bool waitUntil(const std::function<bool()>& predicate, double timeout);

  // ---- Reading the screen.
  // The window's tree: class, frame (window coordinates), text, image, hidden, alpha, tag,
  // enabled, selected, accessibility label, subviews.
  Value dumpTree() const;
  static Value dumpView(const std::shared_ptr<UIView>& view);
  bool dumpTree(const std::string& path) const;
  bool screenshot(const std::string& path, double scale = 1) const;

  // ---- Hooks. Alerts: replace how alert texts are read and buttons pressed (by default the
  // platform's alert boxes).
  static void setAlertHooks(std::function<std::vector<std::string>(UIWindow*)> texts,
                            std::function<bool(UIWindow*, const std::string&)> press);
  // Which views are toasts (default: progress views).
  static void setToastClassifier(std::function<bool(const UIView&)> isToast);

 private:
  // Where a tap reaches the view; none when it is off the screen or covered everywhere.
  std::optional<CGPoint> tapPoint(const std::shared_ptr<UIView>& view) const;
  // Whether a tap on the view's visible part reaches the view (nothing covers all of it).
  bool reachable(const std::shared_ptr<UIView>& view) const;
  // The view in front of `view` at a point whose hit-test answer is `hit` that would act on a
  // tap there (an enabled control, a tap recogniser); null when none.
  static std::shared_ptr<UIView> tapTaker(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& hit);
  void touch(int phase, CGPoint point);
  // Touch down at `from` and move to `to` in `steps` moves over `seconds`, without lifting.
  void moveTouch(CGPoint from, CGPoint to, double seconds, int steps);
  std::shared_ptr<UIWindow> window_;
};
