#pragma once
// The view of an alert controller: the shared alert box, whose presses go to the controller.
#include <memory>

#include "uikit/UIAlertBox.h"

class UIAlertController;

class UIAlertControllerView : public UIAlertBox {
 public:
  explicit UIAlertControllerView(const std::shared_ptr<UIAlertController>& controller);
  OBJECT_CLASS(UIAlertControllerView)
  // Fills the box from the controller's texts and actions (when it is about to show).
  void refresh();
  void didMoveToWindow() override;

 protected:
  void choicePressed(long index) override;
  std::vector<long> displayOrder() const override;

 private:
  std::weak_ptr<UIAlertController> controller_;
  bool built_ = false;
};
