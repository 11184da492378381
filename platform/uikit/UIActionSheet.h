#pragma once
// A sheet of choices from the bottom of the window: an optional title, a destructive button
// (index 0 when there is one), the other buttons, and the cancel button last. A press closes it
// and tells the delegate the index.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIAlertBox.h"

class UIActionSheet;

class UIActionSheetDelegate {
 public:
  virtual ~UIActionSheetDelegate() = default;
  virtual void actionSheet_clickedButtonAtIndex(UIActionSheet& sheet, long buttonIndex) { (void)sheet, (void)buttonIndex; }
  virtual void willPresentActionSheet(UIActionSheet& sheet) { (void)sheet; }
  virtual void didPresentActionSheet(UIActionSheet& sheet) { (void)sheet; }
  virtual void actionSheet_willDismissWithButtonIndex(UIActionSheet& sheet, long buttonIndex) { (void)sheet, (void)buttonIndex; }
  virtual void actionSheet_didDismissWithButtonIndex(UIActionSheet& sheet, long buttonIndex) { (void)sheet, (void)buttonIndex; }
};

class UIActionSheet : public UIAlertBox {
 public:
  // Empty cancel or destructive titles mean no such button.
  UIActionSheet(const std::string& title, std::weak_ptr<UIActionSheetDelegate> delegate,
                const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                const std::vector<std::string>& otherButtonTitles = {});
  static std::shared_ptr<UIActionSheet> initWithTitle(const std::string& title, std::weak_ptr<UIActionSheetDelegate> delegate,
                                                      const std::string& cancelButtonTitle,
                                                      const std::string& destructiveButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles = {}) {
    return std::make_shared<UIActionSheet>(title, std::move(delegate), cancelButtonTitle, destructiveButtonTitle,
                                           otherButtonTitles);
  }
  OBJECT_CLASS(UIActionSheet)

  const std::string& title() const { return alertTitle(); }
  std::weak_ptr<UIActionSheetDelegate> delegate;

  long numberOfButtons() const { return static_cast<long>(choices().size()); }
  std::string buttonTitleAtIndex(long index) const;
  long cancelButtonIndex() const;
  long destructiveButtonIndex() const;
  long firstOtherButtonIndex() const;
  bool isVisible() const { return isShowing(); }

  // Shows it over the window of the view (the key window when the view is in none).
  void showInView(const std::shared_ptr<UIView>& view);
  void dismissWithClickedButtonIndex(long index, bool animated);

 protected:
  void choicePressed(long index) override;

 private:
  void dismiss(long index);
  long indexOfRole(Role role) const;
};
