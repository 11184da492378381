#pragma once
// An alert or action sheet as a controller: presented from another controller (over it, which
// keeps appearing underneath), with actions in the order added. Choosing an action dismisses the
// controller and then runs the action's handler.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIAlertAction.h"
#include "uikit/UIViewController.h"

enum class UIAlertControllerStyle { ActionSheet = 0, Alert = 1 };

class UIAlertController : public UIViewController {
 public:
  UIAlertController(const std::string& title, const std::string& message, UIAlertControllerStyle style);
  static std::shared_ptr<UIAlertController> alertControllerWithTitle(const std::string& title, const std::string& message,
                                                                     UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(title, message, style);
  }
  OBJECT_CLASS(UIAlertController)

  const std::string& message() const { return message_; }
  void setMessage(const std::string& m) { message_ = m; }
  UIAlertControllerStyle preferredStyle() const { return style_; }
  void addAction(std::shared_ptr<UIAlertAction> action);
  const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
  std::shared_ptr<UIAlertAction> preferredAction;

  // Chooses the action at the index / with the title, as a tap on its button would. False when the
  // controller is not on screen, the action is disabled, or there is no such action.
  bool chooseActionAtIndex(std::size_t index);
  bool chooseActionTitled(const std::string& title);

  void loadView() override;

 private:
  std::string message_;
  UIAlertControllerStyle style_;
  std::vector<std::shared_ptr<UIAlertAction>> actions_;
  bool choosing_ = false;
};
