#pragma once
// Mobile binding after a first QQ/WeChat log-in: mobile number and verification code (text
// message or voice call), sent with "/User/UpdateMobile"; on success the user record is stored,
// the log-in is marked as a QQ/WeChat one and the side-menu shell opens.
#include "accounts/Kp_AccountFormController.h"
#include "foundation/Value.h"

class Kp_BindViewController : public Kp_AccountFormController {
 public:
  OBJECT_CLASS(Kp_BindViewController)
  void viewDidLoad() override;

  void setUI();
  void sure(const std::shared_ptr<UIButton>& button);
  void openMianController();
  // Back to the navigation controller's root screen.
  void doBack() override;

  // The "/Account/OAuthLogin" reply's data and the platform user's nickname, from the opener.
  Value data;
  std::string nickName;

  std::shared_ptr<Kp_TextField> phoneText;
  std::shared_ptr<Kp_TextField> verifyText;
  std::shared_ptr<KpZ_Button> sendVerify;
  std::shared_ptr<UIButton> sureBtn;

 protected:
  std::shared_ptr<UITextField> mobileField() const override;
  // The form's button shows above the keyboard with the field being edited.
  std::shared_ptr<UIView> keptAboveKeyboard() const override;
  std::string voiceCodeType() const override { return "11"; }
  std::string textCodeType() const override { return "5"; }
};
