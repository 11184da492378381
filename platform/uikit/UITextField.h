#pragma once
// One line of editable text. Typing goes to the first responder through insertText.
#include <vector>

#include "paint/PaintValues.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIControl.h"

class UIFont;
class UIColor;
class UIImage;
class UITextField;

enum class UIKeyboardType { Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4, PhonePad = 5, NamePhonePad = 6, EmailAddress = 7, DecimalPad = 8 };
using UITextBorderStyle = FieldBorderStyle;
enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class UIReturnKeyType { Default = 0, Go = 1, Next = 4, Search = 6, Send = 7, Done = 9 };

class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(UITextField& tf) { (void)tf; return true; }
  virtual void textFieldDidBeginEditing(UITextField& tf) { (void)tf; }
  virtual bool textFieldShouldEndEditing(UITextField& tf) { (void)tf; return true; }
  virtual void textFieldDidEndEditing(UITextField& tf) { (void)tf; }
  // Range in UTF-16 units of the current text.
  virtual bool textField_shouldChangeCharactersInRange(UITextField& tf, NSRange range, const std::string& replacement) {
    (void)tf, (void)range, (void)replacement;
    return true;
  }
  virtual bool textFieldShouldReturn(UITextField& tf) { (void)tf; return true; }
  virtual bool textFieldShouldClear(UITextField& tf) { (void)tf; return true; }
};

class UITextField : public UIControl {
 public:
  UITextField();
  explicit UITextField(CGRect frame);
  OBJECT_CLASS(UITextField)
  void drawRect(CGRect rect) override;

  const std::string& text() const { return text_; }
  // Setting the text sends no events (as on the phone); the caret goes to its end.
  void setText(const std::string& t);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p) { placeholder_ = p; setNeedsDisplay(); }
  std::shared_ptr<NSAttributedString> attributedPlaceholder;
  std::shared_ptr<UIFont> font() const { return font_; }
  void setFont(std::shared_ptr<UIFont> f) { font_ = std::move(f); setNeedsDisplay(); }
  std::shared_ptr<UIColor> textColor;
  NSTextAlignment textAlignment = NSTextAlignment::Left;
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; setNeedsDisplay(); }
  UIKeyboardType keyboardType = UIKeyboardType::Default;
  UIReturnKeyType returnKeyType = UIReturnKeyType::Default;
  UITextBorderStyle borderStyle = UITextBorderStyle::None;
  UITextFieldViewMode clearButtonMode = UITextFieldViewMode::Never;
  bool clearsOnBeginEditing = false;
  std::shared_ptr<UIImage> background;
  std::shared_ptr<UIImage> disabledBackground;

  // A side view is in the field while its mode says so; hiding it (setHidden) is the screen's
  // choice and lasts.
  std::shared_ptr<UIView> leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<UIView> v);
  std::shared_ptr<UIView> rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<UIView> v);
  UITextFieldViewMode leftViewMode = UITextFieldViewMode::Never;
  UITextFieldViewMode rightViewMode = UITextFieldViewMode::Never;
  bool isEditing() const { return editing_; }

  std::weak_ptr<UITextFieldDelegate> delegate;

  // The rectangle the text is drawn in: after a shown left view, before a shown right view.
  CGRect textRectForBounds(CGRect bounds) const;
  CGRect leftViewRectForBounds(CGRect bounds) const;
  CGRect rightViewRectForBounds(CGRect bounds) const;
  // The text as drawn (bullets when secure), or "" when empty.
  std::string displayedText() const;

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // Where typing goes: the caret, in UTF-16 units of the text (as a delegate's ranges count),
  // never inside a surrogate pair. A field that begins editing has it at the end of its text.
  std::size_t caretPosition() const { return caret_; }
  void setCaretPosition(std::size_t position);
  // Typing at the caret: asks the delegate, changes the text, sends EditingChanged.
  void insertText(const std::string& text) override;
  // Deletes the character before the caret, or after it.
  void deleteBackward() override;
  void deleteForward() override;
  // Left and Right step over one character; Home and End go to the ends.
  bool moveCaret(CaretMove move) override;
  // The caret position nearest to a point in the field's coordinates (a tap inside the text).
  std::size_t caretPositionAtPoint(CGPoint point) const;
  // The return key: asks textFieldShouldReturn and sends EditingDidEndOnExit.
  void returnKey();

  void layoutSubviews() override;
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  std::string visibleText() const override { return text_.empty() ? placeholder_ : displayedText(); }
  std::shared_ptr<UIImage> visibleImage() const override { return background; }

 private:
  bool showsView(UITextFieldViewMode mode) const;
  // Where the shown text stands: the x of its start in the field and of each caret position
  // after it, as drawn now.
  struct TextPlacement {
    CGRect textRect;
    double startX = 0;
    std::vector<double> offsets;  // by UTF-16 position: 0 .. length
    bool empty = true;
  };
  TextPlacement placement() const;
  // Replaces `range` (UTF-16 units) when the delegate agrees; the caret goes after what came in.
  void replace(NSRange range, const std::string& text);
  // Puts a side view in the field (at `frame`) or takes it out, as its mode says for now.
  void placeSideView(const std::shared_ptr<UIView>& view, UITextFieldViewMode mode, CGRect frame);
  std::string text_;
  std::string placeholder_;
  std::shared_ptr<UIFont> font_;
  bool secure_ = false;
  bool editing_ = false;
  std::size_t caret_ = 0;
  // How far text wider than the field is scrolled while it is edited, so the caret stays in view.
  mutable double scroll_ = 0;
  std::shared_ptr<UIView> leftView_;
  std::shared_ptr<UIView> rightView_;
};
