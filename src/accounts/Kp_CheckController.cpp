/*
 * A screen that shows nothing but a white background.
 */
#include "accounts/Kp_CheckController.h"

#include "uikit/UIColor.h"
#include "uikit/UIView.h"

void Kp_CheckController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
}
