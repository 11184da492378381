#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_ErrorController : public UIViewController {
 public:
  std::string className() const override { return "Kp_ErrorController"; }
  void viewDidLoad() override;
};
