#pragma once
// A picture of a knowledge point's details ("6.3我的易错知识点-详情.jpg") over a white view, with
// a back button. Registered, but no screen opens it.
#include <memory>

#include "uikit/UIViewController.h"

class UIButton;

class Kp_EaseErrorConrtoller : public UIViewController {
 public:
  OBJECT_CLASS(Kp_EaseErrorConrtoller)
  void viewDidLoad() override;
  void goBack(const std::shared_ptr<UIButton>& sender);
};
