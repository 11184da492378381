/*
 * Holds an alert controller's title, message, style and actions. Its view is a
 * UIAlertControllerView made on loadView. Choosing an action dismisses the controller, and the
 * action's handler runs in the dismissal's completion.
 */
#include "uikit/UIAlertController.h"

#include "uikit/UIAlertControllerView.h"

UIAlertController::UIAlertController(const std::string& title, const std::string& message, UIAlertControllerStyle style)
    : message_(message), style_(style) {
  setTitle(title);
  // Shown over its presenter, which stays on screen beneath it.
  modalPresentationStyle = UIModalPresentationStyle::OverFullScreen;
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
  // A null action is ignored, so indices match only the non-null actions.
  if (action) actions_.push_back(std::move(action));
}

void UIAlertController::loadView() {
  auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
  setView(std::make_shared<UIAlertControllerView>(self));
}

bool UIAlertController::chooseActionAtIndex(std::size_t index) {
  // choosing_ blocks a second choice made during dismissal, and disabled actions are refused.
  if (choosing_ || index >= actions_.size() || !actions_[index]->enabled) return false;
  auto v = viewIfLoaded();
  // The controller must be on screen: no loaded view, or a view on no window, gives false.
  if (!v || !v->window()) return false;
  auto keep = std::static_pointer_cast<UIAlertController>(shared_from_this());
  auto action = actions_[index];
  choosing_ = true;
  // The handler runs only when the dismissal completes, after the controller is gone.
  dismissViewControllerAnimated(true, [action] { action->perform(); });
  choosing_ = false;
  return true;
}

bool UIAlertController::chooseActionTitled(const std::string& title) {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->title() == title) return chooseActionAtIndex(i);
  return false;
}
