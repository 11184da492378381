/*
 * The password-reset form: user name, mobile, code and new-password fields stacked 75 points apart
 * from y 120, with the text-code button in the code field, an eye toggle in the password field,
 * the voice-code line, and the confirm button 30 points under the password field, at 420. sure
 * checks each field and posts to "/User/FindPwd" under the "reset" ticket. A reply is shown and
 * the screen popped through showSuccessAndPop; a failure shows "修改失败".
 */
#include "accounts/Kp_ForgetController.h"

#include "accounts/Kp_TextField.h"
#include "classify/KpUtil.h"
#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "buttons/KpZ_Button.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

void Kp_ForgetController::viewDidLoad() {
  Kp_AccountFormController::viewDidLoad();
  setUI();
}

void Kp_ForgetController::setUI() {
  auto v = view();
  auto self = this->self();
  addTapToEndEditing();
  setTitle("忘记密码");
  addBackground();
  addTopBar("忘记密码");

  const double w = v->width() - 40;
  nameText = setupFrame(CGRectMake(20, 120, w, 45), "请输入用户名");
  phoneText = setupFrame(CGRectMake(20, nameText->y() + nameText->height() + 30, w, 45), "请输入手机号");
  phoneText->keyboardType = UIKeyboardType::NumberPad;
  verifyText = setupFrame(CGRectMake(20, phoneText->y() + phoneText->height() + 30, w, 45), "请输入验证码");
  verifyText->setRightView(makeTextCodeButton("3"));
  verifyText->rightViewMode = UITextFieldViewMode::Always;
  passWordText = setupFrame(CGRectMake(20, verifyText->y() + verifyText->height() + 30, verifyText->width(), 45),
                            "请输入您的新密码");
  passWordText->setSecureTextEntry(true);

  std::shared_ptr<UIView> voiceLine;
  // Centred 50 points above the bottom; on views 480 high or less it moves to 3 points under the
  // password field, at y 393.
  sendVerify = addVoiceLine("9", v->height() - 50, &voiceLine);
  if (v->height() <= 480) voiceLine->setY(passWordText->y() + passWordText->height() + 3);

  // The eye lives in the password field's right view, and eyeClick flips that field's secure
  // entry.
  auto eye = makeEyeButton();
  eye->addTarget(self, &Kp_ForgetController::eyeClick, UIControlEventTouchUpInside);
  passWordText->setRightView(eye);
  passWordText->rightViewMode = UITextFieldViewMode::Always;

  sureBtn = UIButton::buttonWithType(UIButtonType::Custom);
  sureBtn->setFrame(CGRectMake(20, passWordText->y() + passWordText->height() + 30, passWordText->width(),
                               passWordText->height()));
  sureBtn->setTitle("确定", UIControlStateNormal);
  sureBtn->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
  sureBtn->addTarget(self, &Kp_ForgetController::sure, UIControlEventTouchUpInside);
  v->addSubview(sureBtn);
}

std::shared_ptr<UITextField> Kp_ForgetController::mobileField() const { return phoneText; }
std::shared_ptr<UIView> Kp_ForgetController::keptAboveKeyboard() const { return sureBtn; }

void Kp_ForgetController::sure(const std::shared_ptr<UIButton>&) {
  if (nameText->text().empty()) return ProgressHUD_Toast::showError("请输入用户名");
  // Counted in UTF-16 units: an empty or 10-digit number stops here.
  if (utf16Length(phoneText->text()) != 11) return ProgressHUD_Toast::showError("请输入正确的手机号");
  if (verifyText->text().empty()) return ProgressHUD_Toast::showError("请输入验证码");
  // At least 6 UTF-16 units: "12345" is rejected and "123456" passes.
  if (utf16Length(passWordText->text()) < 6) return ProgressHUD_Toast::showError("请输入6位以上新密码");

  const Value fields{{"Mobile", phoneText->text()},
                     {"UserAccount", nameText->text()},
                     {"Password", KpUtil::encryptPassWord(passWordText->text())},
                     {"SMSCode", verifyText->text()}};
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  auto self = this->self();
  auto done = [](Kp_ForgetController& screen, const Value& reply) { KpReply::showSuccessAndPop(reply, screen); };
  auto ticket = requests_.start("reset");
  KpNetwork::POSTWithURL("/User/FindPwd", fields,
                         ticket.guard(KpReply::onReply<Kp_ForgetController>(self, done, KpReply::Reading::Boolean)),
                         ticket.guard(KpReply::onFailure(self, "修改失败")));
}

void Kp_ForgetController::eyeClick(const std::shared_ptr<KpZ_Button>& button) {
  // A null button is ignored.
  if (button) toggleSecure(*passWordText, *button);
}
