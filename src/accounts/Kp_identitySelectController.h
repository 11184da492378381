#pragma once
// The pupil/teacher choice: two big buttons; the answer goes to user defaults and the log-in
// screen is pushed with it.
#include <memory>

#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;

class Kp_identitySelectController : public UIViewController {
 public:
  OBJECT_CLASS(Kp_identitySelectController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void studentBtnClick(const std::shared_ptr<UIButton>& sender);

  std::shared_ptr<AVAudioPlayer> player;

  static constexpr int kStudentTag = 1001;
  static constexpr int kTeacherTag = 1002;
};
