#pragma once
// Password reset: user name, mobile number, a verification code (text message or voice call)
// and the new password, sent with "/User/FindPwd"; on success back to the log-in screen.
#include "accounts/Kp_AccountFormController.h"

class Kp_ForgetController : public Kp_AccountFormController {
 public:
  OBJECT_CLASS(Kp_ForgetController)
  void viewDidLoad() override;

  void setUI();
  void sure(const std::shared_ptr<UIButton>& button);
  void eyeClick(const std::shared_ptr<KpZ_Button>& button);

  std::shared_ptr<Kp_TextField> nameText;
  std::shared_ptr<Kp_TextField> phoneText;
  std::shared_ptr<Kp_TextField> verifyText;
  std::shared_ptr<Kp_TextField> passWordText;
  std::shared_ptr<KpZ_Button> sendVerify;
  std::shared_ptr<UIButton> sureBtn;

 protected:
  std::shared_ptr<UITextField> mobileField() const override;
  std::string voiceCodeType() const override { return "9"; }
  std::string textCodeType() const override { return "3"; }
  std::shared_ptr<UIView> keptAboveKeyboard() const override;
};
