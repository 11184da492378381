/*
 * Connects an alert controller to the shared box. On its first move to a window it copies the
 * controller's title, message and actions into choices, mapping each action style to a role, and
 * shows the box. Presses go back to the controller by choice index. The controller is held weakly.
 */
#include "uikit/UIAlertControllerView.h"

#include "uikit/UIAlertController.h"
#include "uikit/UIWindow.h"

UIAlertControllerView::UIAlertControllerView(const std::shared_ptr<UIAlertController>& controller)
    : UIAlertBox(controller->preferredStyle() == UIAlertControllerStyle::Alert ? Style::Alert : Style::ActionSheet),
      controller_(controller) {}

void UIAlertControllerView::refresh() {
  auto controller = controller_.lock();
  if (!controller) return;
  setTexts(controller->title(), controller->message());
  auto& list = mutableChoices();
  list.clear();
  // Choice i is action i, so choicePressed can pass its index straight to the controller.
  for (const auto& action : controller->actions()) {
    Role role = action->style() == UIAlertActionStyle::Cancel        ? Role::Cancel
                : action->style() == UIAlertActionStyle::Destructive ? Role::Destructive
                                                                     : Role::Default;
    list.push_back({action->title(), role});
  }
}

void UIAlertControllerView::didMoveToWindow() {
  // The presenter adds the view to its window: build the box for it then, once.
  auto w = window();
  // built_ makes later moves between windows skip the rebuild.
  if (!w || built_) return;
  built_ = true;
  refresh();
  showOnWindow(w);
}

std::vector<long> UIAlertControllerView::displayOrder() const {
  // A two-button alert shows its cancel action on the left; otherwise cancel comes last.
  std::vector<long> order, cancels;
  long n = static_cast<long>(choices().size());
  // For example, alert actions [OK, Cancel] give the order [1, 0]. Sheet actions [Cancel, A, B]
  // give [1, 2, 0].
  for (long i = 0; i < n; ++i) (choices()[static_cast<std::size_t>(i)].role == Role::Cancel ? cancels : order).push_back(i);
  if (style() == Style::Alert && n == 2 && cancels.size() == 1) order.insert(order.begin(), cancels[0]);
  else order.insert(order.end(), cancels.begin(), cancels.end());
  return order;
}

void UIAlertControllerView::choicePressed(long index) {
  // When the controller is gone, the press does nothing.
  if (auto controller = controller_.lock()) controller->chooseActionAtIndex(static_cast<std::size_t>(index));
}
