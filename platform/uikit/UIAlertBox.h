#pragma once
// The on-screen part shared by alerts and action sheets: a dimming view over the whole window
// with a box that holds the title, the message and one button per choice. Alert views, action
// sheets and alert controllers are made of it, so they are real views on the window: their
// texts are in the view tree and their buttons take real taps.
//
// The driver and tests reach the front-most one through the static entries below
// (topmostOnWindow, textsOnWindow, pressButtonTitled, pressButtonAtIndex).
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIView.h"

class UIWindow;
class UILabel;
class UIButton;

class UIAlertBox : public UIView {
 public:
  enum class Style { Alert, ActionSheet };
  // What a button does for the box's owner; cancel buttons sit apart, destructive ones are red.
  enum class Role { Default, Cancel, Destructive };
  struct Choice {
    std::string title;
    Role role = Role::Default;
  };

  explicit UIAlertBox(Style style);
  OBJECT_CLASS(UIAlertBox)
  // Above the screens and the keyboard.
  int overlayLevel() const override { return 2; }

  Style style() const { return style_; }
  const std::string& alertTitle() const { return title_; }
  const std::string& alertMessage() const { return message_; }
  // The choices in index order (the index the owner reports to its delegate or handler).
  const std::vector<Choice>& choices() const { return choices_; }
  // Whether it is on a window now.
  bool isShowing() const;

  // Presses the choice as a tap on its button would. False when not showing or out of range.
  bool pressButtonAtIndex(long index);
  bool pressButtonTitled(const std::string& title);
  // The button view of a choice (null before it is shown).
  std::shared_ptr<UIButton> buttonAtIndex(long index) const;
  // Title, message and button titles, as shown.
  std::vector<std::string> texts() const;

  // ---- The front-most box on a window (or on the application's windows when null).
  static std::shared_ptr<UIAlertBox> topmostOnWindow(UIWindow* window = nullptr);
  static std::vector<std::string> textsOnWindow(UIWindow* window = nullptr);
  static bool pressButtonTitled(UIWindow* window, const std::string& title);
  static bool pressButtonAtIndex(UIWindow* window, long index);

  void layoutSubviews() override;
  // The dimmed area takes every touch: nothing under an open alert can be reached.
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }

 protected:
  // Owners set their texts and choices before the box is shown.
  void setTexts(std::string title, std::string message) { title_ = std::move(title), message_ = std::move(message); }
  std::vector<Choice>& mutableChoices() { return choices_; }
  // Builds the subviews for the current texts and choices and puts the box over the window.
  void showOnWindow(const std::shared_ptr<UIWindow>& window);
  // Takes the box off the window.
  void dismissBox();
  // A button was pressed (the box is still on the window).
  virtual void choicePressed(long index) = 0;
  // The order the buttons appear in, as indices into choices().
  virtual std::vector<long> displayOrder() const;

 private:
  void build();
  Style style_;
  std::string title_;
  std::string message_;
  std::vector<Choice> choices_;
  std::shared_ptr<UIView> box_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> messageLabel_;
  std::vector<std::shared_ptr<UIButton>> buttons_;  // by choice index
  bool pressing_ = false;
};
