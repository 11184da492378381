/*
 * Implements a one-line editable field. text_ holds UTF-8 and caret_ counts UTF-16 units. Every
 * edit goes through replace, which asks the delegate, then changes the text and moves the caret.
 * placement() measures the width at each position and the scroll, and both drawRect and
 * caretPositionAtPoint use it. becomeFirstResponder and resignFirstResponder switch editing_,
 * which decides side-view modes, scrolling and whether a caret is drawn.
 */
#include "uikit/UITextField.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/Value.h"
#include "paint/CairoPaint.h"
#include "paint/StylePainter.h"
#include "uikit/TextCaret.h"
#include "uikit/TextLayout.h"
#include "uikit/TextPainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(CGRect frame) : UIControl(frame), font_(UIFont::systemFontOfSize(17)) {
  textColor = UIColor::blackColor();
  contentVerticalAlignment = UIControlContentVerticalAlignment::Center;
}

void UITextField::setLeftView(std::shared_ptr<UIView> v) {
  // The old view is detached only while it is still this field's subview.
  if (leftView_ && leftView_->superview().get() == this) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  placeSideView(leftView_, leftViewMode, leftViewRectForBounds(bounds()));
  setNeedsLayout();
}

void UITextField::setRightView(std::shared_ptr<UIView> v) {
  if (rightView_ && rightView_->superview().get() == this) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  placeSideView(rightView_, rightViewMode, rightViewRectForBounds(bounds()));
  setNeedsLayout();
}

void UITextField::placeSideView(const std::shared_ptr<UIView>& view, UITextFieldViewMode mode, CGRect frame) {
  if (!view) return;
  // The mode decides whether the view is in the field at all; its own hidden flag stays the
  // screen's to set.
  bool shown = showsView(mode);
  // A view already added is not added again, and an absent one is not removed.
  bool inField = view->superview().get() == this;
  if (shown && !inField) addSubview(view);
  if (!shown && inField) view->removeFromSuperview();
  if (shown) view->setFrame(frame);
}

bool UITextField::showsView(UITextFieldViewMode mode) const {
  switch (mode) {
    case UITextFieldViewMode::Always: return true;
    case UITextFieldViewMode::WhileEditing: return editing_;
    case UITextFieldViewMode::UnlessEditing: return !editing_;
    default: return false;
  }
}

CGRect UITextField::leftViewRectForBounds(CGRect b) const {
  if (!leftView_) return CGRectZero;
  CGSize s = leftView_->frame().size;
  // The view keeps its own size and is centred vertically. Example: bounds height 30 and view
  // height 20 give y = origin + 5.
  return {{b.origin.x, b.origin.y + (b.size.height - s.height) / 2}, s};
}

CGRect UITextField::rightViewRectForBounds(CGRect b) const {
  if (!rightView_) return CGRectZero;
  CGSize s = rightView_->frame().size;
  return {{CGRectGetMaxX(b) - s.width, b.origin.y + (b.size.height - s.height) / 2}, s};
}

CGRect UITextField::textRectForBounds(CGRect b) const {
  double left = b.origin.x, right = CGRectGetMaxX(b);
  // A RoundedRect border without a shown side view insets the text by 7 on that side: width 100
  // becomes x 7, width 86. max(0) keeps a narrow field from getting a negative width.
  if (leftView_ && showsView(leftViewMode)) left = CGRectGetMaxX(leftViewRectForBounds(b));
  else if (borderStyle == UITextBorderStyle::RoundedRect) left += 7;
  if (rightView_ && showsView(rightViewMode)) right = rightViewRectForBounds(b).origin.x;
  else if (borderStyle == UITextBorderStyle::RoundedRect) right -= 7;
  return {{left, b.origin.y}, {std::max(0.0, right - left), b.size.height}};
}

std::string UITextField::displayedText() const {
  if (!secure_) return text_;
  std::string dots;
  // One bullet per UTF-16 unit keeps bullet positions aligned with caret positions; a surrogate
  // pair shows two bullets.
  for (std::size_t i = 0, n = utf16Length(text_); i < n; ++i) dots += "\u2022";
  return dots;
}

void UITextField::layoutSubviews() {
  CGRect b = bounds();
  placeSideView(leftView_, leftViewMode, leftViewRectForBounds(b));
  placeSideView(rightView_, rightViewMode, rightViewRectForBounds(b));
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled() && isUserInteractionEnabled(); }

bool UITextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // The strong reference keeps the field alive through the delegate callbacks and actions.
  auto keep = shared_from_this();
  auto d = delegate.lock();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!UIResponder::becomeFirstResponder()) return false;
  editing_ = true;
  // The text is cleared before the caret is set, so the caret lands at 0.
  if (clearsOnBeginEditing) text_.clear();
  caret_ = utf16Length(text_);
  // Layout runs so that side views with WhileEditing or UnlessEditing modes are placed again.
  setNeedsLayout();
  setNeedsDisplay();
  if (d) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  return true;
}

bool UITextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = shared_from_this();
  auto d = delegate.lock();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  if (!UIResponder::resignFirstResponder()) return false;
  editing_ = false;
  setNeedsLayout();
  if (d) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  return true;
}

namespace {

// One point between the caret and the text after which it stands; the caret's width.
constexpr double kCaretGap = 1, kCaretWidth = 2;

}  // namespace

void UITextField::setText(const std::string& t) {
  text_ = t;
  caret_ = utf16Length(text_);
  setNeedsDisplay();
}

void UITextField::setCaretPosition(std::size_t position) {
  // onCharacter moves a position off the middle of a surrogate pair.
  std::size_t at = TextCaret::onCharacter(toUtf16(text_), position);
  if (at == caret_) return;
  caret_ = at;
  setNeedsDisplay();
}

void UITextField::replace(NSRange range, const std::string& text) {
  auto keep = shared_from_this();
  if (auto d = delegate.lock(); d && !d->textField_shouldChangeCharactersInRange(*this, range, text)) return;
  std::u16string u = toUtf16(text_);
  // The delegate may have changed the text itself.
  if (range.location > u.size()) return;
  range.length = std::min(range.length, u.size() - range.location);
  std::u16string inserted = toUtf16(text);
  u.replace(range.location, range.length, inserted);
  text_ = fromUtf16(u);
  // The caret goes after the inserted text, in UTF-16 units.
  caret_ = range.location + inserted.size();
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::insertText(const std::string& text) {
  // A newline is the return key, not text.
  if (text == "\n") return returnKey();
  // The caret is clamped, in case the text became shorter than the caret position.
  replace({std::min(caret_, utf16Length(text_)), 0}, text);
}

void UITextField::deleteBackward() {
  std::u16string u = toUtf16(text_);
  std::size_t at = TextCaret::onCharacter(u, caret_);
  if (at == 0) return;
  // TextCaret::before steps back one whole character, so both halves of a surrogate pair go
  // together.
  std::size_t from = TextCaret::before(u, at);
  replace({from, at - from}, "");
}

void UITextField::deleteForward() {
  std::u16string u = toUtf16(text_);
  std::size_t at = TextCaret::onCharacter(u, caret_);
  if (at >= u.size()) return;
  replace({at, TextCaret::after(u, at) - at}, "");
}

bool UITextField::moveCaret(CaretMove move) {
  // One line: Up and Down do nothing.
  const auto at = TextCaret::along(toUtf16(text_), caret_, move);
  // A move that does not apply, such as Up or Down, returns false and leaves the caret unchanged.
  if (!at) return false;
  setCaretPosition(*at);
  return true;
}

UITextField::TextPlacement UITextField::placement() const {
  TextPlacement p;
  p.textRect = textRectForBounds(bounds());
  const CGRect& r = p.textRect;
  std::string shown = displayedText();
  // With no text, the single offset is 0. Right alignment leaves room for the gap and caret width
  // so the caret stays inside the field.
  if (shown.empty()) {
    scroll_ = 0;
    p.offsets = {0};
    p.startX = textAlignment == NSTextAlignment::Center  ? CGRectGetMidX(r)
               : textAlignment == NSTextAlignment::Right ? CGRectGetMaxX(r) - kCaretGap - kCaretWidth
                                                         : r.origin.x;
    return p;
  }
  p.empty = false;
  auto shownFont = font_ ? font_ : UIFont::systemFontOfSize(17);
  // The width of the text before each position (bullets, when secure, stand one for each unit).
  std::u16string u = toUtf16(shown);
  p.offsets.assign(u.size() + 1, 0);
  for (std::size_t i = 1; i <= u.size(); ++i) {
    if (TextCaret::insidePair(u, i)) continue;
    // Each offset is the measured width of the whole prefix up to that position.
    p.offsets[i] = TextLayout::measure(fromUtf16(u.substr(0, i)), shownFont, 0, 1, NSLineBreakMode::ByClipping).width;
  }
  // A position inside a surrogate pair takes the width before it, so caretPositionAtPoint can skip
  // it by comparing equal neighbours.
  for (std::size_t i = 1; i < u.size(); ++i)
    if (TextCaret::insidePair(u, i)) p.offsets[i] = p.offsets[i - 1];
  const double width = p.offsets.back();
  // Scrolling happens only while editing. Example: visible width 97, text 150 wide, caret at the
  // end: scroll_ becomes 53, and the caret sits at 97 from the text's left edge.
  if (editing_ && width + kCaretGap + kCaretWidth > r.size.width) {
    // Edited text wider than the field scrolls just enough to keep the caret in view; with the
    // caret at the end, the end stands at the right edge with as much before it as fits.
    double visible = std::max(0.0, r.size.width - kCaretGap - kCaretWidth);
    double caretAt = p.offsets[std::min(caret_, u.size())];
    if (caretAt - scroll_ > visible) scroll_ = caretAt - visible;
    if (caretAt < scroll_) scroll_ = caretAt;
    // The clamp keeps the text from scrolling past its end or before its start.
    scroll_ = std::clamp(scroll_, 0.0, width - visible);
    p.startX = r.origin.x - scroll_;
    return p;
  }
  // Outside editing the scroll is reset, so the next edit starts from it again.
  scroll_ = 0;
  // Text wider than the field shows its start, whatever its alignment; shorter, it stands where
  // its alignment puts it.
  p.startX = r.origin.x;
  if (width <= r.size.width && textAlignment == NSTextAlignment::Center) p.startX = CGRectGetMidX(r) - width / 2;
  if (width <= r.size.width && textAlignment == NSTextAlignment::Right) p.startX = CGRectGetMaxX(r) - width;
  return p;
}

std::size_t UITextField::caretPositionAtPoint(CGPoint point) const {
  TextPlacement p = placement();
  std::size_t best = 0;
  for (std::size_t i = 1; i < p.offsets.size(); ++i) {
    if (p.offsets[i] == p.offsets[i - 1]) continue;  // inside a surrogate pair
    // The position whose x is nearest the point wins; ties keep the earlier position.
    if (std::fabs(p.startX + p.offsets[i] - point.x) < std::fabs(p.startX + p.offsets[best] - point.x)) best = i;
  }
  return best;
}

void UITextField::returnKey() {
  auto keep = shared_from_this();
  // The event is sent whatever textFieldShouldReturn answers.
  if (auto d = delegate.lock()) d->textFieldShouldReturn(*this);
  sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

void UITextField::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  auto keep = shared_from_this();
  // editing_ is captured before the base class handles the touch.
  const bool wasEditing = editing_;
  UIControl::touchesEnded(touches, event);
  if (touches.empty() || !isTouchInside()) return;
  // The tap that begins editing puts the caret at the end of the text; a tap while editing
  // puts it where the tap is.
  if (!wasEditing) becomeFirstResponder();
  else setCaretPosition(caretPositionAtPoint(touches.front()->locationInView(sharedAs<UIView>())));
}

void UITextField::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  // disabledBackground is used only while the field is disabled and one is set.
  auto backgroundImage = (!isEnabled() && disabledBackground) ? disabledBackground : background;
  if (backgroundImage) CairoPaint::drawImage(cr, backgroundImage, b, ImagePlacement::ScaleToFill);
  else StylePainter::drawFieldBorder(cr, b, borderStyle);
  TextPlacement p = placement();
  const CGRect& textRect = p.textRect;
  auto shownFont = font_ ? font_ : UIFont::systemFontOfSize(17);
  TextLayoutOptions options;
  options.width = textRect.size.width;
  options.numberOfLines = 1;
  options.lineBreakMode = NSLineBreakMode::ByClipping;
  options.alignment = textAlignment;
  options.font = shownFont;
  cairo_save(cr);
  cairo_rectangle(cr, textRect.origin.x, textRect.origin.y, textRect.size.width, textRect.size.height);
  // The clip keeps scrolled or overlong text inside the text rectangle.
  cairo_clip(cr);
  if (!p.empty) {
    NSTextAttributes attrs;
    attrs.font = shownFont;
    attrs.foregroundColor = textColor ? textColor : UIColor::blackColor();
    NSAttributedString text(displayedText(), attrs);
    TextLayoutOptions oneLine = options;
    // Width 0 and left alignment draw the text exactly at placement's startX, matching the
    // measured offsets. The placeholder instead keeps the field's alignment.
    oneLine.width = 0;
    oneLine.alignment = NSTextAlignment::Left;
    double width = p.offsets.back();
    TextPainter::drawText(cr, text, oneLine, CGRectMake(p.startX, textRect.origin.y, width, textRect.size.height), true);
  } else if (attributedPlaceholder || !placeholder_.empty()) {
    NSAttributedString shownPlaceholder;
    if (attributedPlaceholder) {
      shownPlaceholder = *attributedPlaceholder;
    } else {
      NSTextAttributes attrs;
      attrs.font = shownFont;
      attrs.foregroundColor = UIColor::colorWithPaint(StylePainter::placeholderColor());
      shownPlaceholder = NSAttributedString(placeholder_, attrs);
    }
    TextPainter::drawText(cr, shownPlaceholder, options, textRect, true);
  }
  cairo_restore(cr);
  if (editing_) {
    // The caret stands between two characters; at the end, just clear of the last one.
    std::size_t at = std::min(caret_, p.offsets.size() - 1);
    // At the end, the caret stands kCaretGap past the last character; elsewhere it is centred on
    // the boundary. Example: offsets [0,8,16] with the caret at 1 give x = startX + 8 − 1.
    double caretX = p.startX + p.offsets[at] + (at + 1 == p.offsets.size() ? kCaretGap : -kCaretWidth / 2);
    // The caret is kept inside the text rectangle. The inner max handles a rectangle narrower than
    // the caret.
    caretX = std::clamp(caretX, textRect.origin.x, std::max(textRect.origin.x, CGRectGetMaxX(textRect) - kCaretWidth));
    double h = shownFont->lineHeight();
    double y = CGRectGetMidY(textRect) - h / 2;
    CairoPaint::fillRect(cr, CGRectMake(caretX, y, kCaretWidth, h), tintColor());
  }
}
