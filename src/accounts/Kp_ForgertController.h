#pragma once
// The older password-reset screen: user name, mobile number, an SMS code and the new password
// on one background, saved with "/User/FindPwd". Nothing in the app opens it.
#include "accounts/Kp_AccountFormController.h"

class AVAudioPlayer;

class Kp_ForgertController : public Kp_AccountFormController {
 public:
  OBJECT_CLASS(Kp_ForgertController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void sendmessege(const std::shared_ptr<UIButton>& sender);
  void save(const std::shared_ptr<UIButton>& sender);

  std::shared_ptr<Kp_TextField> _usernameFied;
  std::shared_ptr<Kp_TextField> _phoneTextField;
  std::shared_ptr<Kp_TextField> _passwordFied;
  std::shared_ptr<Kp_TextField> _yanzhengField;
  std::shared_ptr<UIButton> saveBtn;
  std::shared_ptr<UIButton> sendNumberBtn;
  std::shared_ptr<AVAudioPlayer> player;

 protected:
  std::shared_ptr<UITextField> mobileField() const override;
  // The form's button shows above the keyboard with the field being edited.
  std::shared_ptr<UIView> keptAboveKeyboard() const override;
  std::string voiceCodeType() const override { return {}; }
  std::string textCodeType() const override { return "3"; }
};
