/*
 * Implements the delegate-driven alert. The cancel button, if any, is choice 0, followed by the
 * other titles and then any added later. show picks the key window, or else the last one, and
 * wraps showOnWindow in the will- and did-present callbacks. A press calls clickedButtonAtIndex
 * and then dismiss. dismiss calls willDismiss, takes the box off the window, then calls
 * didDismiss.
 */
#include "uikit/UIAlertView.h"

#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

UIAlertView::UIAlertView(const std::string& title, const std::string& message,
                         std::weak_ptr<UIAlertViewDelegate> d, const std::string& cancelButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : UIAlertBox(Style::Alert), delegate(std::move(d)) {
  setTexts(title, message);
  if (!cancelButtonTitle.empty()) {
    // The cancel index stays -1 when the cancel title is empty.
    cancelIndex_ = 0;
    mutableChoices().push_back({cancelButtonTitle, Role::Cancel});
  }
  for (const auto& t : otherButtonTitles) mutableChoices().push_back({t, Role::Default});
}

long UIAlertView::addButtonWithTitle(const std::string& title) {
  mutableChoices().push_back({title, Role::Default});
  // Returns the new button's index.
  return numberOfButtons() - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
  // Out of range gives an empty string.
  if (index < 0 || index >= numberOfButtons()) return "";
  return choices()[static_cast<std::size_t>(index)].title;
}

long UIAlertView::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_) return i;
  return -1;
}

std::vector<long> UIAlertView::displayOrder() const {
  // Two buttons sit side by side in index order; more are stacked with the cancel button last.
  std::vector<long> order;
  for (long i = 0; i < numberOfButtons(); ++i)
    if (numberOfButtons() == 2 || i != cancelIndex_) order.push_back(i);
  if (numberOfButtons() != 2 && cancelIndex_ >= 0) order.push_back(cancelIndex_);
  return order;
}

void UIAlertView::show() {
  if (isShowing()) return;
  auto& app = UIApplication::sharedApplication();
  auto window = app.keyWindow();
  // When there is no key window, the last registered window is used; with neither, nothing is
  // shown.
  if (!window) window = app.lastWindow();
  if (!window) return;
  // The delegate callbacks may drop the caller's reference, so keep holds the alert until show
  // returns.
  auto keep = std::static_pointer_cast<UIAlertView>(shared_from_this());
  if (auto d = delegate.lock()) d->willPresentAlertView(*this);
  showOnWindow(window);
  if (auto d = delegate.lock()) d->didPresentAlertView(*this);
}

void UIAlertView::choicePressed(long index) {
  auto keep = std::static_pointer_cast<UIAlertView>(shared_from_this());
  if (auto d = delegate.lock()) d->alertView_clickedButtonAtIndex(*this, index);
  dismiss(index);
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool animated) {
  (void)animated;
  if (!isShowing()) return;
  dismiss(index);
}

void UIAlertView::dismiss(long index) {
  auto keep = std::static_pointer_cast<UIAlertView>(shared_from_this());
  // A second dismiss finds the box off the window and tells the delegate nothing.
  if (!isShowing()) return;
  if (auto d = delegate.lock()) d->alertView_willDismissWithButtonIndex(*this, index);
  dismissBox();
  if (auto d = delegate.lock()) d->alertView_didDismissWithButtonIndex(*this, index);
}
