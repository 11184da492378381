#pragma once
// Registration, step 1: mobile number, verification code (text message or voice call) and
// password; "下一步" has the web API check the code and opens step 2 with the three values.
#include "accounts/Kp_AccountFormController.h"

class Kp_RegistController : public Kp_AccountFormController {
 public:
  OBJECT_CLASS(Kp_RegistController)
  void viewDidLoad() override;

  void setUI();
  void next();
  void eyeClick(const std::shared_ptr<KpZ_Button>& button);

  std::shared_ptr<Kp_TextField> phoneText;
  std::shared_ptr<Kp_TextField> verifyText;
  std::shared_ptr<Kp_TextField> passWordText;
  std::shared_ptr<KpZ_Button> sendVerify;
  std::shared_ptr<UIButton> nextBtn;
  std::string registType;
  std::string Type;

 protected:
  std::shared_ptr<UITextField> mobileField() const override;
  // The form's button shows above the keyboard with the field being edited.
  std::shared_ptr<UIView> keptAboveKeyboard() const override;
  bool checkBeforeSendingCode() override;
  std::string voiceCodeType() const override { return "7"; }
  std::string textCodeType() const override { return "1"; }
};
