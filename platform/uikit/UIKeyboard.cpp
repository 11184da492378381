/*
 * Manages the single keyboard of the process, which follows whatever text field or text view is
 * first responder. update compares that responder, its window and keyboard type with what is
 * shown, then calls show or hide. Each of these posts a will-notification at once and a
 * did-notification from one run-loop timer after kAnimationDuration. layoutSubviews turns rows_
 * into keys_ with frames that drawRect paints and touchesEnded hit-tests. A tap and pressKey both
 * go through typeKey into the current first responder.
 */
#include "uikit/UIKeyboard.h"

#include <cairo.h>

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextView.h"
#include "uikit/UIWindow.h"

const char* const UIKeyboard::kDeleteKey = "\xE2\x8C\xAB";  // ⌫
const char* const UIKeyboard::kReturnKey = "return";
const char* const UIKeyboard::kSpaceKey = "space";

namespace {

// The spacing between keys and between the keys and the keyboard's edges.
constexpr CGFloat kGap = 6;

// Frames go into user info as [x, y, width, height], the form frameFromUserInfo reads back.
Value rectValue(CGRect r) { return Value::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

bool isDigitPad(UIKeyboardType type) {
  return type == UIKeyboardType::NumberPad || type == UIKeyboardType::PhonePad || type == UIKeyboardType::DecimalPad;
}

// Digit pads have four rows of three with a corner key of "." for DecimalPad, "+" for PhonePad and
// an empty title for NumberPad. Other types get rows of 10, 9 and 8 keys (7 letters and delete)
// and a row of space and return.
std::vector<std::vector<std::string>> layoutFor(UIKeyboardType type) {
  if (isDigitPad(type)) {
    // An empty title keeps its slot in the row but no key is made for it.
    std::string corner = type == UIKeyboardType::DecimalPad ? "." : type == UIKeyboardType::PhonePad ? "+" : "";
    return {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {corner, "0", UIKeyboard::kDeleteKey}};
  }
  auto letters = [](const char* s) {
    std::vector<std::string> row;
    for (; *s; ++s) row.emplace_back(1, *s);
    return row;
  };
  auto third = letters("zxcvbnm");
  third.push_back(UIKeyboard::kDeleteKey);
  return {letters("qwertyuiop"), letters("asdfghjkl"), third, {UIKeyboard::kSpaceKey, UIKeyboard::kReturnKey}};
}

}  // namespace

UIKeyboard::UIKeyboard() : UIView(CGRect{}) {
  setBackgroundColor(UIColor::colorWithRed(0.82, 0.84, 0.86, 1));
  // Rows start as the Default layout; keys_ stays empty until the first layout.
  rows_ = layoutFor(type_);
}

std::shared_ptr<UIKeyboard> UIKeyboard::shared() {
  // Kept for the life of the process (never destroyed at exit, after the run loop is gone).
  static auto* keyboard = new std::shared_ptr<UIKeyboard>(std::make_shared<UIKeyboard>());
  return *keyboard;
}

void UIKeyboard::firstResponderChanged() {
  // Deferred to the main queue; repeated calls end in one visible change because update returns
  // early once nothing differs.
  dispatch_async_main([] { shared()->update(); });
}

void UIKeyboard::update() {
  // A keyboard whose window has gone went with it.
  if (visible_ && window_.expired()) {
    visible_ = false;
    responder_.reset();
  }
  auto responder = UIResponder::currentFirstResponder();
  auto view = std::dynamic_pointer_cast<UIView>(responder);
  auto field = std::dynamic_pointer_cast<UITextField>(view);
  bool wants = field || std::dynamic_pointer_cast<UITextView>(view);
  // A responder that is neither kind of text view, or a text view outside any window, gets no
  // keyboard.
  std::shared_ptr<UIWindow> window = wants ? view->window() : nullptr;
  if (!window) {
    if (visible_) hide();
    return;
  }
  UIKeyboardType type = field ? field->keyboardType : UIKeyboardType::Default;
  // The same responder in the same window with the same type needs nothing, so notifications are
  // not posted again.
  if (visible_ && responder_.lock() == responder && window_.lock() == window && type == type_) return;
  responder_ = responder;
  show(window, type);
}

CGRect UIKeyboard::frameInWindow() const {
  CGRect b = UIScreen::mainScreen().bounds();
  if (auto w = window_.lock()) b = w->bounds();
  // For a 375x667 window this gives {0, 451, 375, 216}; with no window the main screen's bounds
  // are used.
  return {{0, b.size.height - kHeight}, {b.size.width, kHeight}};
}

Value UIKeyboard::userInfo(CGRect begin, CGRect end) {
  Value info = Value::object();
  info[UIKeyboardFrameBeginUserInfoKey] = rectValue(begin);
  info[UIKeyboardFrameEndUserInfoKey] = rectValue(end);
  info[UIKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
  info[UIKeyboardAnimationCurveUserInfoKey] = 7;
  return info;
}

// Anything other than a four-element array under the key gives CGRectZero.
CGRect UIKeyboard::frameFromUserInfo(const Value& info, const std::string& key) {
  const Value& v = valueFor(info, key);
  if (!v.is_array() || v.size() != 4) return CGRectZero;
  return {{floatValue(v[0]), floatValue(v[1])}, {floatValue(v[2]), floatValue(v[3])}};
}

void UIKeyboard::show(const std::shared_ptr<UIWindow>& window, UIKeyboardType type) {
  // Holds a strong reference while observers run.
  auto keep = shared_from_this();
  bool wasVisible = visible_ && window_.lock() == window;
  if (visible_ && !wasVisible) removeFromSuperview();
  window_ = window;
  CGRect end = frameInWindow();
  // Appearing fresh starts one height lower, off the bottom: an end y of 451 gives a begin y of
  // 667. Staying on the same window does not slide.
  CGRect begin = wasVisible ? end : CGRectOffset(end, 0, kHeight);
  // Clearing keys_ makes the next layout or draw rebuild the key frames for the new rows.
  if (type != type_ || keys_.empty()) {
    type_ = type;
    rows_ = layoutFor(type);
    keys_.clear();
  }
  Value info = userInfo(begin, end);
  // Set before posting so an observer sees the keyboard as shown; reset() or update() during the
  // notification can clear it again.
  visible_ = true;
  NSNotificationCenter::defaultCenter().postNotificationName(UIKeyboardWillShowNotification, nullptr, info);
  // An observer may have ended editing already.
  if (!visible_) return;
  setFrame(end);
  window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
  setNeedsLayout();
  layoutIfNeeded();
  setNeedsDisplay();
  // Only one did-notification is pending at a time; a newer show or hide replaces the older one.
  if (slideTimer_) NSRunLoop::main().cancelTimer(slideTimer_);
  slideTimer_ = NSRunLoop::main().addTimer(kAnimationDuration, [info] {
    // The callback reaches the keyboard through shared() rather than a captured this.
    auto k = shared();
    k->slideTimer_ = 0;
    NSNotificationCenter::defaultCenter().postNotificationName(UIKeyboardDidShowNotification, nullptr, info);
  });
}

void UIKeyboard::hide() {
  auto keep = shared_from_this();
  CGRect begin = frameInWindow();
  // The end frame is one height below the current one, off the bottom of the window.
  Value info = userInfo(begin, CGRectOffset(begin, 0, kHeight));
  visible_ = false;
  responder_.reset();
  NSNotificationCenter::defaultCenter().postNotificationName(UIKeyboardWillHideNotification, nullptr, info);
  removeFromSuperview();
  // Replaces any pending did-show so it cannot arrive after will-hide.
  if (slideTimer_) NSRunLoop::main().cancelTimer(slideTimer_);
  slideTimer_ = NSRunLoop::main().addTimer(kAnimationDuration, [info] {
    auto k = shared();
    k->slideTimer_ = 0;
    NSNotificationCenter::defaultCenter().postNotificationName(UIKeyboardDidHideNotification, nullptr, info);
  });
}

void UIKeyboard::reset() {
  // No notification is posted and none is left pending.
  if (slideTimer_) NSRunLoop::main().cancelTimer(slideTimer_);
  slideTimer_ = 0;
  visible_ = false;
  responder_.reset();
  window_.reset();
  removeFromSuperview();
}

std::vector<std::string> UIKeyboard::keyTitles() const {
  std::vector<std::string> out;
  for (const auto& row : rows_)
    for (const auto& t : row)
      if (!t.empty()) out.push_back(t);
  return out;
}

void UIKeyboard::layoutSubviews() {
  keys_.clear();
  CGRect b = bounds();
  // For a 216-high keyboard with 4 rows: (216 − 6) / 4 = 52.5 per row and 46.5 per key. max with 1
  // avoids dividing by zero without rows.
  CGFloat rowHeight = (b.size.height - kGap) / static_cast<CGFloat>(std::max<std::size_t>(rows_.size(), 1));
  CGFloat y = kGap;
  for (const auto& row : rows_) {
    auto n = static_cast<CGFloat>(row.size());
    // Ten keys across 375 points: (375 − 66) / 10 = 30.9 wide each.
    CGFloat width = (b.size.width - kGap * (n + 1)) / n;
    CGFloat x = kGap;
    for (const auto& title : row) {
      if (!title.empty()) keys_.push_back({title, {{x, y}, {width, rowHeight - kGap}}});
      // Advances even past an empty title, so the corner slot stays as a gap.
      x += width + kGap;
    }
    y += rowHeight;
  }
}

void UIKeyboard::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  // Without a context nothing is drawn.
  if (!cr) return;
  // Keys may have been cleared by show() with no layout pass since.
  if (keys_.empty()) layoutSubviews();
  // Save and restore keep the font and colour changes off the context.
  cairo_save(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 18);
  // Every key's title stands on one baseline, centred by the font's ascent and descent rather
  // than by each letter's own ink, so letters with and without ascenders or descenders line up.
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  for (const auto& key : keys_) {
    CGRect f = key.frame;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, f.origin.x, f.origin.y, f.size.width, f.size.height);
    cairo_fill(cr);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, key.title.c_str(), &ext);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Horizontally the ink is centred, with x_bearing subtracted, while the baseline comes from
    // the font extents.
    cairo_move_to(cr, f.origin.x + (f.size.width - ext.width) / 2 - ext.x_bearing,
                  f.origin.y + (f.size.height - font.ascent - font.descent) / 2 + font.ascent);
    cairo_show_text(cr, key.title.c_str());
  }
  cairo_restore(cr);
}

void UIKeyboard::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (touches.empty()) return;
  // Only the first touch counts; its point is taken in the keyboard's own coordinates, like the
  // key frames. A touch between keys types nothing.
  CGPoint p = touches.front()->locationInView(std::static_pointer_cast<UIView>(shared_from_this()));
  for (const auto& key : keys_) {
    if (CGRectContainsPoint(key.frame, p)) {
      typeKey(key.title);
      return;
    }
  }
}

bool UIKeyboard::pressKey(const std::string& title) {
  if (!visible_ || title.empty()) return false;
  auto titles = keyTitles();
  // Only keys in the current layout are accepted, so "." is refused on the letter keyboard.
  if (std::find(titles.begin(), titles.end(), title) == titles.end()) return false;
  typeKey(title);
  return true;
}

void UIKeyboard::typeKey(const std::string& title) {
  auto responder = UIResponder::currentFirstResponder();
  // With no first responder the key is dropped.
  if (!responder) return;
  if (title == kDeleteKey) {
    responder->deleteBackward();
  } else if (title == kReturnKey) {
    // A text field handles return itself through returnKey(); any other responder gets a newline.
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) field->returnKey();
    else responder->insertText("\n");
  } else if (title == kSpaceKey) {
    responder->insertText(" ");
  } else {
    responder->insertText(title);
  }
}
