#pragma once
// The older alert: title, message, a cancel button (index 0 when there is one) and other buttons
// after it, a tag, and a delegate told which button was pressed. Shown over the key window (or
// the last window); a press closes it. Subclasses may carry fields of their own.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIAlertBox.h"

class UIAlertView;

class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  virtual void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) { (void)alertView, (void)buttonIndex; }
  virtual void willPresentAlertView(UIAlertView& alertView) { (void)alertView; }
  virtual void didPresentAlertView(UIAlertView& alertView) { (void)alertView; }
  virtual void alertView_willDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) { (void)alertView, (void)buttonIndex; }
  virtual void alertView_didDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) { (void)alertView, (void)buttonIndex; }
};

class UIAlertView : public UIAlertBox {
 public:
  // An empty cancel title means no cancel button.
  UIAlertView(const std::string& title, const std::string& message, std::weak_ptr<UIAlertViewDelegate> delegate,
              const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
  static std::shared_ptr<UIAlertView> initWithTitle(const std::string& title, const std::string& message,
                                                    std::weak_ptr<UIAlertViewDelegate> delegate,
                                                    const std::string& cancelButtonTitle,
                                                    const std::vector<std::string>& otherButtonTitles = {}) {
    return std::make_shared<UIAlertView>(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitles);
  }
  OBJECT_CLASS(UIAlertView)

  const std::string& title() const { return alertTitle(); }
  const std::string& message() const { return alertMessage(); }
  // Held weakly: the alert does not keep its delegate alive.
  std::weak_ptr<UIAlertViewDelegate> delegate;

  long addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(long index) const;
  long numberOfButtons() const { return static_cast<long>(choices().size()); }
  long cancelButtonIndex() const { return cancelIndex_; }
  long firstOtherButtonIndex() const;
  bool isVisible() const { return isShowing(); }

  void show();
  // Closes it as if the button had been pressed, without telling clickedButtonAtIndex.
  void dismissWithClickedButtonIndex(long index, bool animated);

 protected:
  void choicePressed(long index) override;
  std::vector<long> displayOrder() const override;

 private:
  void dismiss(long index);
  long cancelIndex_ = -1;
};
