#pragma once
// Base of views, controllers and the application: the responder chain, touches and the first
// responder. Unhandled touches go up the chain (view -> its controller or superview -> ...).
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "uikit/UITouch.h"

class UIResponder : public std::enable_shared_from_this<UIResponder> {
 public:
  virtual ~UIResponder() = default;
  OBJECT_CLASS(UIResponder)

  virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

  // Touches: the default passes them on to the next responder.
  virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
  virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
  virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
  virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

  // First responder: at most one per application (the one receiving typed text).
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<UIResponder> currentFirstResponder();

  // Text input for the first responder (the driver types through these): typing and deleting
  // happen at the caret of a responder that has one.
  virtual void insertText(const std::string& text) { (void)text; }
  virtual void deleteBackward() {}
  virtual void deleteForward() {}
  // Moves the caret of a responder that edits text; false when it has none (or, for Up and
  // Down, no lines to move between).
  enum class CaretMove { Left, Right, Home, End, Up, Down };
  virtual bool moveCaret(CaretMove move) { (void)move; return false; }

  // Shared pointer to this object as a derived type (null when it is not one).
  template <class T>
  std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
  template <class T>
  std::weak_ptr<T> weakAs() { return sharedAs<T>(); }

 protected:
  // Hooks around first-responder changes.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};
