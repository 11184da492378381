/*
 * A screen that shows nothing but a white background.
 */
#include "accounts/Kp_ErrorController.h"

#include "uikit/UIColor.h"
#include "uikit/UIView.h"

void Kp_ErrorController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
}
