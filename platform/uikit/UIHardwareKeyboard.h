#pragma once
// A hardware keyboard attached to the phone: the desktop window's keys and the driver's `key`
// commands come in here, so both act alike.
//
// - An open alert or sheet takes Return and Escape: Return presses its one button that is not
//   the cancel button (nothing when there are none or several), Escape its cancel button. While
//   it is open no key or typed text reaches what is under it.
// - Tab and Shift-Tab move editing to the next or previous text field of the first
//   responder's window (in reading order: top to bottom, then left to right; round at the ends).
//   Only fields a person could tap count: shown, on the screen, enabled.
// - Return is the field's return key; Escape ends editing; Backspace deletes before the caret,
//   Delete after it; Left, Right, Home and End move the caret, Up and Down between the lines of
//   a text view.
// - Typed text goes to the first responder; a digit-pad field (number, phone or decimal pad)
//   keeps only what its pad could type.
#include <memory>
#include <string>
#include <vector>

class UIResponder;
class UIView;
class UIWindow;

enum class UIHardwareKey { Backspace, Return, Tab, ShiftTab, Escape, Delete, Left, Right, Home, End, Up, Down };

class UIHardwareKeyboard {
 public:
  // Whether the key did something.
  static bool pressKey(UIHardwareKey key);
  // Whether any of the text reached the first responder.
  static bool typeText(const std::string& text);
  // What of the text the responder's keys can type: a digit-pad field keeps only what its pad
  // has; anything else takes the text whole.
  static std::string typable(const std::shared_ptr<UIResponder>& responder, const std::string& text);

  // The text fields Tab moves through on the window, in the order it moves.
  static std::vector<std::shared_ptr<UIView>> tabOrder(const std::shared_ptr<UIWindow>& window);
};
