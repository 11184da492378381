#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_CancelController : public UIViewController {
 public:
  OBJECT_CLASS(Kp_CancelController)
  void viewDidLoad() override;
};
