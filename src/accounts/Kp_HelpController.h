#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_HelpController : public UIViewController {
 public:
  std::string className() const override { return "Kp_HelpController"; }
  void viewDidLoad() override;
};
