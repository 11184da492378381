#include "uikit/UITextView.h"

#include "foundation/Value.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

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
