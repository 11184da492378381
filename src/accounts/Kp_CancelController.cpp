/*
 * A screen that shows nothing but a white background.
 */
#include "accounts/Kp_CancelController.h"

#include "uikit/UIColor.h"
#include "uikit/UIView.h"

void Kp_CancelController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
}
