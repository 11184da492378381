#include "uikit/UITextView.h"

#include <cairo.h>

#include "foundation/Value.h"
#include "uikit/TextPainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(CGRect frame) : UIView(frame) {
  font = UIFont::systemFontOfSize(12);
  textColor = UIColor::blackColor();
  setBackgroundColor(UIColor::whiteColor());
}

bool UITextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto keep = shared_from_this();
  auto d = delegate.lock();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!UIResponder::becomeFirstResponder()) return false;
  editing_ = true;
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool UITextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = shared_from_this();
  if (!UIResponder::resignFirstResponder()) return false;
  editing_ = false;
  if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
  return true;
}

void UITextView::replace(NSRange range, const std::string& text) {
  auto keep = shared_from_this();
  auto d = delegate.lock();
  if (d && !d->textView_shouldChangeTextInRange(*this, range, text)) return;
  std::u16string u = toUtf16(text_);
  u.replace(range.location, range.length, toUtf16(text));
  text_ = fromUtf16(u);
  setNeedsDisplay();
  if (d) d->textViewDidChange(*this);
}

void UITextView::insertText(const std::string& text) {
  if (!editable) return;
  replace({utf16Length(text_), 0}, text);
}

void UITextView::deleteBackward() {
  if (!editable) return;
  std::u16string u = toUtf16(text_);
  if (u.empty()) return;
  std::size_t cut = (u.size() >= 2 && u.back() >= 0xDC00 && u.back() <= 0xDFFF) ? 2 : 1;
  replace({u.size() - cut, cut}, "");
}

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  if (editable) becomeFirstResponder();
}

void UITextView::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  // Text starts 5 points in from the container's sides, as the platform pads line fragments.
  CGRect textRect = CGRectInset(UIEdgeInsetsInsetRect(b, textContainerInset), 5, 0);
  auto shownFont = font ? font : UIFont::systemFontOfSize(12);
  NSAttributedString shown;
  if (attributedText) {
    shown = *attributedText;
  } else {
    NSTextAttributes attrs;
    attrs.font = shownFont;
    attrs.foregroundColor = textColor ? textColor : UIColor::blackColor();
    shown = NSAttributedString(text(), attrs);
  }
  if (shown.length() == 0) return;
  TextLayoutOptions options;
  options.width = textRect.size.width;
  options.alignment = textAlignment;
  options.font = shownFont;
  cairo_save(cr);
  cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
  cairo_clip(cr);
  TextPainter::drawText(cr, shown, options, textRect, false);
  cairo_restore(cr);
}
