/*
 * Fills the alert box's choices in a fixed order (destructive, others, cancel), finds button
 * indexes by role, and shows the box on a window. Presentation, presses and dismissals reach the
 * delegate as will/did pairs around the box's own show and dismiss calls.
 */
#include "uikit/UIActionSheet.h"

#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

UIActionSheet::UIActionSheet(const std::string& title, std::weak_ptr<UIActionSheetDelegate> d,
                             const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                             const std::vector<std::string>& otherButtonTitles)
    : UIAlertBox(Style::ActionSheet), delegate(std::move(d)) {
  setTexts(title, "");
  // Order gives indexes: destructive "Delete", others {"A","B"}, cancel "Cancel" yield 0, 1, 2, 3;
  // without a destructive title "A" is 0.
  if (!destructiveButtonTitle.empty()) mutableChoices().push_back({destructiveButtonTitle, Role::Destructive});
  for (const auto& t : otherButtonTitles) mutableChoices().push_back({t, Role::Default});
  if (!cancelButtonTitle.empty()) mutableChoices().push_back({cancelButtonTitle, Role::Cancel});
}

// First choice with the role, or -1 when there is none.
long UIActionSheet::indexOfRole(Role role) const {
  for (long i = 0; i < numberOfButtons(); ++i)
    if (choices()[static_cast<std::size_t>(i)].role == role) return i;
  return -1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return choices()[static_cast<std::size_t>(index)].title;
}

long UIActionSheet::cancelButtonIndex() const { return indexOfRole(Role::Cancel); }
long UIActionSheet::destructiveButtonIndex() const { return indexOfRole(Role::Destructive); }
long UIActionSheet::firstOtherButtonIndex() const { return indexOfRole(Role::Default); }

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
  if (isShowing()) return;
  auto window = view ? view->window() : nullptr;
  auto& app = UIApplication::sharedApplication();
  // Falls back from the view's window to the key window, then the last window; with none, nothing
  // is shown and the delegate hears nothing.
  if (!window) window = app.keyWindow();
  if (!window) window = app.lastWindow();
  if (!window) return;
  // Holds the sheet alive through the delegate calls; the sheet must be owned by a shared_ptr.
  auto keep = std::static_pointer_cast<UIActionSheet>(shared_from_this());
  if (auto d = delegate.lock()) d->willPresentActionSheet(*this);
  showOnWindow(window);
  if (auto d = delegate.lock()) d->didPresentActionSheet(*this);
}

void UIActionSheet::choicePressed(long index) {
  auto keep = std::static_pointer_cast<UIActionSheet>(shared_from_this());
  if (auto d = delegate.lock()) d->actionSheet_clickedButtonAtIndex(*this, index);
  // The click reaches the delegate before the dismissal's will/did calls.
  dismiss(index);
}

void UIActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
  (void)animated;
  dismiss(index);
}

void UIActionSheet::dismiss(long index) {
  auto keep = std::static_pointer_cast<UIActionSheet>(shared_from_this());
  // A sheet not showing tells the delegate nothing, so a second dismiss does nothing.
  if (!isShowing()) return;
  if (auto d = delegate.lock()) d->actionSheet_willDismissWithButtonIndex(*this, index);
  dismissBox();
  if (auto d = delegate.lock()) d->actionSheet_didDismissWithButtonIndex(*this, index);
}
