/*
 * A view controller that adds nothing to UIViewController: both overrides only call the base.
 */
#pragma once
// An empty screen.
#include "uikit/UIViewController.h"

class KpMainViewController : public UIViewController {
 public:
  OBJECT_CLASS(KpMainViewController)
  void viewDidLoad() override { UIViewController::viewDidLoad(); }
  void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }
};
