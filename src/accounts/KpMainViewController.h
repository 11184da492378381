#pragma once
// An empty screen.
#include "uikit/UIViewController.h"

class KpMainViewController : public UIViewController {
 public:
  std::string className() const override { return "KpMainViewController"; }
  void viewDidLoad() override { UIViewController::viewDidLoad(); }
  void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }
};
