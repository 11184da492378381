/*
 * Each default touch handler passes the touch set on to nextResponder, so an unhandled touch
 * climbs the chain until a responder returns no next one. The first responder is stored by the
 * shared application. Becoming first responder asks the current holder to resign and fails if it
 * refuses.
 */
#include "uikit/UIResponder.h"

#include "uikit/UIApplication.h"

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return UIApplication::sharedApplication().firstResponder(); }

bool UIResponder::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool UIResponder::becomeFirstResponder() {
  // Returning early means the didBecome hook runs only on an actual change.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto& app = UIApplication::sharedApplication();
  if (auto current = app.firstResponder()) {
    if (!current->resignFirstResponder()) return false;
  }
  // shared_from_this needs this responder to be owned by a shared_ptr; otherwise it throws
  // std::bad_weak_ptr.
  app.setFirstResponder(shared_from_this());
  didBecomeFirstResponder();
  return true;
}

bool UIResponder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  // The application's slot is cleared before the hook runs, so the hook sees no first responder.
  UIApplication::sharedApplication().setFirstResponder(nullptr);
  didResignFirstResponder();
  return true;
}
