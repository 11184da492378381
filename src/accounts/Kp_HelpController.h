#pragma once
// An empty white screen.
#include "uikit/UIViewController.h"

class Kp_HelpController : public UIViewController {
 public:
  OBJECT_CLASS(Kp_HelpController)
  void viewDidLoad() override;
};
