/*
 * Routes hardware key presses and typed text either to the topmost alert box or to the current
 * first responder. pressKey checks for an alert first and, when one is open, ends every key there.
 * Otherwise it maps each key onto an editing call of the responder, and the Tab keys go through
 * moveFocus, which walks tabOrder. tabOrder gathers focusable text fields depth-first, drops those
 * not visible on the window and sorts the rest into lines. typeText narrows text through typable
 * for digit-pad fields.
 */
#include "uikit/UIHardwareKeyboard.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIAlertBox.h"
#include "uikit/UIResponder.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

namespace {

// A view counts only when it and each ancestor is visible, above 0.01 alpha and takes touches, and
// its rectangle, converted with a null target view, has area and meets the window's bounds.
bool shownOnScreen(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIWindow>& window) {
  for (auto v = view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0.01 || !v->isUserInteractionEnabled()) return false;
  }
  CGRect r = view->convertRectToView(view->bounds(), nullptr);
  CGRect screen = window->bounds();
  return r.size.width > 0 && r.size.height > 0 && CGRectIntersectsRect(r, screen);
}

// Depth-first in subview order; a hidden view hides its whole subtree, and a field's own subviews
// are searched too.
void collectFields(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
  if (!view || view->isHidden()) return;
  if (auto field = std::dynamic_pointer_cast<UITextField>(view); field && field->canBecomeFirstResponder())
    out.push_back(view);
  for (const auto& sub : view->subviews()) collectFields(sub, out);
}

// Which characters a digit pad can type.
bool padTypes(UIKeyboardType type, char32_t c) {
  // Digits pass on every pad type; only the decimal pad adds '.', only the phone pad adds '+', '*'
  // and '#'.
  if (c >= '0' && c <= '9') return true;
  if (type == UIKeyboardType::DecimalPad) return c == '.';
  if (type == UIKeyboardType::PhonePad) return c == '+' || c == '*' || c == '#';
  return false;
}

bool isDigitPadType(UIKeyboardType type) {
  return type == UIKeyboardType::NumberPad || type == UIKeyboardType::PhonePad || type == UIKeyboardType::DecimalPad;
}

// Keeps the ASCII characters the pad has; anything else (letters, CJK) is dropped whole.
std::string padText(UIKeyboardType type, const std::string& text) {
  std::string out;
  // Each byte is tested alone, and every byte of a multi-byte UTF-8 character is 0x80 or more, so
  // it is dropped; a phone pad turns "+1 (555)" into "+1555".
  for (unsigned char c : text)
    if (c < 0x80 && padTypes(type, c)) out.push_back(static_cast<char>(c));
  return out;
}

bool moveFocus(bool forward) {
  auto current = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
  // Only a text field being edited moves focus; any other responder gets false.
  if (!std::dynamic_pointer_cast<UITextField>(current)) return false;
  auto window = current->window();
  if (!window) return false;
  auto order = UIHardwareKeyboard::tabOrder(window);
  auto at = std::find(order.begin(), order.end(), current);
  // The current field must itself be in the order, and a lone field has nowhere to go.
  if (at == order.end() || order.size() < 2) return false;
  auto n = static_cast<long>(order.size());
  long i = at - order.begin();
  // A field may refuse to begin editing (its delegate says no): try the next one.
  for (long step = 1; step < n; ++step) {
    // Wraps both ways: with n = 3 and i = 0, one step back gives ((-1 % 3) + 3) % 3 = 2, the last
    // field.
    long j = ((forward ? i + step : i - step) % n + n) % n;
    if (order[static_cast<std::size_t>(j)]->becomeFirstResponder()) return true;
  }
  return false;
}

}  // namespace

std::vector<std::shared_ptr<UIView>> UIHardwareKeyboard::tabOrder(const std::shared_ptr<UIWindow>& window) {
  std::vector<std::shared_ptr<UIView>> fields;
  if (!window) return fields;
  collectFields(window, fields);
  std::erase_if(fields, [&](const auto& f) { return !shownOnScreen(f, window); });
  std::vector<std::pair<CGRect, std::shared_ptr<UIView>>> placed;
  // Positions are converted to window coordinates once, so the comparator does no conversion.
  for (const auto& f : fields) placed.emplace_back(f->convertRectToView(f->bounds(), nullptr), f);
  // Fields whose tops are within a few points stand on one line.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    // Tops more than 4 points apart order by y, closer ones by x: fields at (200, 100) and (10,
    // 102) share a line, so x 10 comes first; stable_sort keeps tree order for equal positions.
    if (std::fabs(a.first.origin.y - b.first.origin.y) > 4) return a.first.origin.y < b.first.origin.y;
    return a.first.origin.x < b.first.origin.x;
  });
  fields.clear();
  for (auto& p : placed) fields.push_back(std::move(p.second));
  return fields;
}

bool UIHardwareKeyboard::pressKey(UIHardwareKey key) {
  // While an alert is open every key ends in this branch, so nothing reaches the responder
  // beneath.
  if (auto box = UIAlertBox::topmostOnWindow()) {
    const auto& choices = box->choices();
    long pick = -1;
    for (long i = 0; i < static_cast<long>(choices.size()); ++i) {
      bool cancel = choices[static_cast<std::size_t>(i)].role == UIAlertBox::Role::Cancel;
      if (key == UIHardwareKey::Escape && cancel) pick = i;
      // The first non-cancel button is remembered and a second sets -2: with OK and Delete, Return
      // presses neither; Escape takes the cancel button, other keys leave -1.
      if (key == UIHardwareKey::Return && !cancel) pick = pick < 0 ? i : -2;  // -2: more than one
    }
    return pick >= 0 && box->pressButtonAtIndex(pick);
  }
  auto responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  switch (key) {
    case UIHardwareKey::Backspace:
      responder->deleteBackward();
      return true;
    case UIHardwareKey::Delete:
      responder->deleteForward();
      return true;
    case UIHardwareKey::Left: return responder->moveCaret(UIResponder::CaretMove::Left);
    case UIHardwareKey::Right: return responder->moveCaret(UIResponder::CaretMove::Right);
    case UIHardwareKey::Home: return responder->moveCaret(UIResponder::CaretMove::Home);
    case UIHardwareKey::End: return responder->moveCaret(UIResponder::CaretMove::End);
    case UIHardwareKey::Up: return responder->moveCaret(UIResponder::CaretMove::Up);
    case UIHardwareKey::Down: return responder->moveCaret(UIResponder::CaretMove::Down);
    // A text field takes Return as its return key; other responders get a newline inserted.
    case UIHardwareKey::Return:
      if (auto field = std::dynamic_pointer_cast<UITextField>(responder)) field->returnKey();
      else responder->insertText("\n");
      return true;
    case UIHardwareKey::Escape:
      return responder->resignFirstResponder();
    case UIHardwareKey::Tab:
    case UIHardwareKey::ShiftTab:
      return moveFocus(key == UIHardwareKey::Tab);
  }
  // Reached only for a value outside the enum's named keys.
  return false;
}

bool UIHardwareKeyboard::typeText(const std::string& text) {
  if (UIAlertBox::topmostOnWindow()) return false;
  auto responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  std::string typed = typable(responder, text);
  // Text the pad cannot type at all inserts nothing and reports false.
  if (typed.empty()) return false;
  responder->insertText(typed);
  return true;
}

std::string UIHardwareKeyboard::typable(const std::shared_ptr<UIResponder>& responder, const std::string& text) {
  if (auto field = std::dynamic_pointer_cast<UITextField>(responder); field && isDigitPadType(field->keyboardType))
    return padText(field->keyboardType, text);
  return text;
}
