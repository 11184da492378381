#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_CancelController : public UIViewController {
 public:
  std::string className() const override { return "Kp_CancelController"; }
  void viewDidLoad() override;
};
