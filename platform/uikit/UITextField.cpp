#include "uikit/UITextField.h"

#include <cairo.h>

#include <algorithm>

#include "foundation/Value.h"
#include "paint/CairoPaint.h"
#include "paint/StylePainter.h"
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
  return {{b.origin.x, b.origin.y + (b.size.height - s.height) / 2}, s};
}

CGRect UITextField::rightViewRectForBounds(CGRect b) const {
  if (!rightView_) return CGRectZero;
  CGSize s = rightView_->frame().size;
  return {{CGRectGetMaxX(b) - s.width, b.origin.y + (b.size.height - s.height) / 2}, s};
}

CGRect UITextField::textRectForBounds(CGRect b) const {
  double left = b.origin.x, right = CGRectGetMaxX(b);
  if (leftView_ && showsView(leftViewMode)) left = CGRectGetMaxX(leftViewRectForBounds(b));
  else if (borderStyle == UITextBorderStyle::RoundedRect) left += 7;
  if (rightView_ && showsView(rightViewMode)) right = rightViewRectForBounds(b).origin.x;
  else if (borderStyle == UITextBorderStyle::RoundedRect) right -= 7;
  return {{left, b.origin.y}, {std::max(0.0, right - left), b.size.height}};
}

std::string UITextField::displayedText() const {
  if (!secure_) return text_;
  std::string dots;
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
  auto keep = shared_from_this();
  auto d = delegate.lock();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!UIResponder::becomeFirstResponder()) return false;
  editing_ = true;
  if (clearsOnBeginEditing) text_.clear();
  setNeedsLayout();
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

void UITextField::insertText(const std::string& text) {
  auto keep = shared_from_this();
  if (text == "\n") return returnKey();
  NSRange range{utf16Length(text_), 0};
  if (auto d = delegate.lock(); d && !d->textField_shouldChangeCharactersInRange(*this, range, text)) return;
  text_ += text;
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::deleteBackward() {
  auto keep = shared_from_this();
  std::size_t n = utf16Length(text_);
  if (n == 0) return;
  // Remove one character (a surrogate pair counts as one).
  std::u16string u = toUtf16(text_);
  std::size_t cut = (u.size() >= 2 && u.back() >= 0xDC00 && u.back() <= 0xDFFF) ? 2 : 1;
  NSRange range{n - cut, cut};
  if (auto d = delegate.lock(); d && !d->textField_shouldChangeCharactersInRange(*this, range, "")) return;
  u.resize(u.size() - cut);
  text_ = fromUtf16(u);
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::returnKey() {
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->textFieldShouldReturn(*this);
  sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

void UITextField::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  auto keep = shared_from_this();
  UIControl::touchesEnded(touches, event);
  if (!touches.empty() && isTouchInside()) becomeFirstResponder();
}

void UITextField::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  auto backgroundImage = (!isEnabled() && disabledBackground) ? disabledBackground : background;
  if (backgroundImage) CairoPaint::drawImage(cr, backgroundImage, b, ImagePlacement::ScaleToFill);
  else StylePainter::drawFieldBorder(cr, b, borderStyle);
  CGRect textRect = textRectForBounds(b);
  auto shownFont = font_ ? font_ : UIFont::systemFontOfSize(17);
  TextLayoutOptions options;
  options.width = textRect.size.width;
  options.numberOfLines = 1;
  options.lineBreakMode = NSLineBreakMode::ByClipping;
  options.alignment = textAlignment;
  options.font = shownFont;
  std::string shown = displayedText();
  // The caret stands after the text, one point clear of it.
  const double caretGap = 1, caretWidth = 2;
  double caretX = 0;
  cairo_save(cr);
  cairo_rectangle(cr, textRect.origin.x, textRect.origin.y, textRect.size.width, textRect.size.height);
  cairo_clip(cr);
  if (!shown.empty()) {
    NSTextAttributes attrs;
    attrs.font = shownFont;
    attrs.foregroundColor = textColor ? textColor : UIColor::blackColor();
    NSAttributedString text(shown, attrs);
    TextLayoutOptions oneLine = options;
    oneLine.width = 0;
    double width = TextLayout::measure(text, oneLine).width;
    // Text wider than the field shows its start, whatever its alignment; while it is edited it
    // scrolls instead, so that its end and the caret stand at the right edge with as much of the
    // text before them as fits. Shorter again, it stands where its alignment puts it.
    if (width > textRect.size.width) options.alignment = NSTextAlignment::Left;
    if (editing_ && width + caretGap + caretWidth > textRect.size.width) {
      oneLine.alignment = NSTextAlignment::Left;
      double right = CGRectGetMaxX(textRect) - caretGap - caretWidth;
      TextPainter::drawText(cr, text, oneLine, CGRectMake(right - width, textRect.origin.y, width, textRect.size.height), true);
      caretX = right + caretGap;
    } else {
      CGSize drawn = TextPainter::drawText(cr, text, options, textRect, true);
      caretX = textRect.origin.x + std::min(drawn.width, textRect.size.width) + caretGap;
      if (options.alignment == NSTextAlignment::Center) caretX = CGRectGetMidX(textRect) + drawn.width / 2 + caretGap;
      if (options.alignment == NSTextAlignment::Right) caretX = CGRectGetMaxX(textRect) - caretGap;
    }
  } else {
    caretX = textRect.origin.x + caretGap;
    if (options.alignment == NSTextAlignment::Center) caretX = CGRectGetMidX(textRect) + caretGap;
    if (options.alignment == NSTextAlignment::Right) caretX = CGRectGetMaxX(textRect) - caretGap;
    if (attributedPlaceholder || !placeholder_.empty()) {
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
  }
  cairo_restore(cr);
  if (editing_) {
    double h = shownFont->lineHeight();
    double y = CGRectGetMidY(textRect) - h / 2;
    CairoPaint::fillRect(cr, CGRectMake(caretX, y, caretWidth, h), tintColor());
  }
}
