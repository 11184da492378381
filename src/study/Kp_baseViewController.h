#pragma once
// Base screen of the study-plan and free-study tabs: a full-size "jiaocaiBack" picture.
#include "uikit/UIViewController.h"

class Kp_baseViewController : public UIViewController {
 public:
  OBJECT_CLASS(Kp_baseViewController)
  void viewDidLoad() override;
};
