#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_ErrorController : public UIViewController {
 public:
  OBJECT_CLASS(Kp_ErrorController)
  void viewDidLoad() override;
};
