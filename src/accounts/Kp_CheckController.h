#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_CheckController : public UIViewController {
 public:
  OBJECT_CLASS(Kp_CheckController)
  void viewDidLoad() override;
};
