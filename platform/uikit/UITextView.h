#pragma once
// Multi-line editable (or read-only) text, edited at a caret as the text field is: keys and
// clicks move it, typing and deleting happen there.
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
  // Setting the text sends no events; the caret goes to its end.
  void setText(const std::string& t);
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
  // Where typing goes, in UTF-16 units of the text, never inside a surrogate pair. A view that
  // begins editing has it at the end of its text.
  std::size_t caretPosition() const { return caret_; }
  void setCaretPosition(std::size_t position);
  // Typing and deleting at the caret (asking the delegate first, telling it after).
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void deleteForward() override;
  // Left and Right step over one character; Home and End go to the ends of the text; Up and
  // Down go to the line above or below, as near as it has to the caret's place across.
  bool moveCaret(CaretMove move) override;
  // The caret position nearest to a point in the view's coordinates.
  std::size_t caretPositionAtPoint(CGPoint point) const;
  // Where the caret is drawn for a position, in the view's coordinates (a line's height tall).
  CGRect caretRect(std::size_t position) const;
  // The tap that begins editing puts the caret at the end; one while editing puts it there.
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  std::string visibleText() const override { return attributedText ? attributedText->string() : text_; }

 private:
  void replace(NSRange range, const std::string& text);
  // The text as drawn, and the rectangle it is laid out in.
  NSAttributedString shownText() const;
  CGRect textRect() const;
  std::string text_;
  bool editing_ = false;
  std::size_t caret_ = 0;
};
