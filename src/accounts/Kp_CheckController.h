#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_CheckController : public UIViewController {
 public:
  std::string className() const override { return "Kp_CheckController"; }
  void viewDidLoad() override;
};
