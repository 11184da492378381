#pragma once
// Multi-line editable (or read-only) text.
#include "uikit/NSAttributedString.h"
#include "uikit/UIView.h"

class UIFont;
class UIColor;
class UITextView;

class UITextViewDelegate {
 public:
  virtual ~UITextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(UITextView& tv) { (void)tv; return true; }
  virtual void textViewDidBeginEditing(UITextView& tv) { (void)tv; }
  virtual void textViewDidEndEditing(UITextView& tv) { (void)tv; }
  virtual bool textView_shouldChangeTextInRange(UITextView& tv, NSRange range, const std::string& text) {
    (void)tv, (void)range, (void)text;
    return true;
  }
  virtual void textViewDidChange(UITextView& tv) { (void)tv; }
};

class UITextView : public UIView {
 public:
  UITextView();
  explicit UITextView(CGRect frame);
  OBJECT_CLASS(UITextView)
  void drawRect(CGRect rect) override;

  const std::string& text() const { return text_; }
  void setText(const std::string& t) { text_ = t; setNeedsDisplay(); }
  std::shared_ptr<NSAttributedString> attributedText;
  std::shared_ptr<UIFont> font;
  std::shared_ptr<UIColor> textColor;
  NSTextAlignment textAlignment = NSTextAlignment::Left;
  bool editable = true;
  bool selectable = true;
  bool scrollEnabled = true;
  UIEdgeInsets textContainerInset{8, 0, 8, 0};
  std::weak_ptr<UITextViewDelegate> delegate;
  bool isEditing() const { return editing_; }

  bool canBecomeFirstResponder() const override { return editable; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  std::string visibleText() const override { return attributedText ? attributedText->string() : text_; }

 private:
  void replace(NSRange range, const std::string& text);
  std::string text_;
  bool editing_ = false;
};
