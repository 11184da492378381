/*
 * Builds step one of registration: a mobile field, a code field with a text-code button, a
 * voice-code line, a password field with an eye toggle and a "下一步" button. next() checks the four
 * values locally, asks the web API to check the code and, on a good reply, pushes
 * Kp_RegistController2 carrying the mobile, password and code. The overrides at the end give the
 * base form its mobile field, the button kept above the keyboard and an 11-unit mobile check.
 */
#include "accounts/Kp_RegistController.h"

#include "accounts/Kp_RegistController2.h"
#include "accounts/Kp_TextField.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "buttons/KpZ_Button.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

void Kp_RegistController::viewDidLoad() {
  Kp_AccountFormController::viewDidLoad();
  setUI();
}

void Kp_RegistController::setUI() {
  auto v = view();
  auto self = this->self();
  addTapToEndEditing();
  setTitle("注册");
  addBackground();
  addTopBar("注册");

  // Fields are inset 20 on each side, so a 375-wide view gives them a width of 335.
  const double w = v->width() - 40;
  phoneText = setupFrame(CGRectMake(20, 120, w, 45), "请输入您的手机号码");
  phoneText->keyboardType = UIKeyboardType::NumberPad;

  // Each field sits 20 below the one above: phone at y 120, code at 185, password at 250, then the
  // button 30 lower at 325.
  verifyText = setupFrame(CGRectMake(20, phoneText->y() + phoneText->height() + 20, w, 45), "请输入验证码");
  verifyText->keyboardType = UIKeyboardType::NumberPad;
  // The "1" here and the "7" below match what textCodeType and voiceCodeType return.
  verifyText->setRightView(makeTextCodeButton("1"));
  verifyText->rightViewMode = UITextFieldViewMode::Always;

  // The voice-code line is placed 50 above the bottom of the view, not in the field stack.
  sendVerify = addVoiceLine("7", v->height() - 50);

  passWordText = setupFrame(CGRectMake(20, verifyText->y() + verifyText->height() + 20, w, 45), "请输入您的密码");
  passWordText->setSecureTextEntry(true);
  auto eye = makeEyeButton();
  // eyeClick flips the password field's secure entry along with the button.
  eye->addTarget(self, &Kp_RegistController::eyeClick, UIControlEventTouchUpInside);
  passWordText->setRightView(eye);
  passWordText->rightViewMode = UITextFieldViewMode::Always;

  nextBtn = UIButton::buttonWithType(UIButtonType::Custom);
  nextBtn->setFrame(CGRectMake(20, passWordText->y() + passWordText->height() + 30, w, 45));
  nextBtn->setTitle("下一步", UIControlStateNormal);
  nextBtn->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
  nextBtn->addTarget(self, &Kp_RegistController::next, UIControlEventTouchUpInside);
  v->addSubview(nextBtn);
}

std::shared_ptr<UITextField> Kp_RegistController::mobileField() const { return phoneText; }

bool Kp_RegistController::checkBeforeSendingCode() {
  // Length is counted in UTF-16 units, so only an 11-unit text passes.
  if (utf16Length(phoneText->text()) != 11) {
    ProgressHUD_Toast::showError("请输入正确的手机号");
    return false;
  }
  return true;
}

void Kp_RegistController::next() {
  const std::string mobile = phoneText->text();
  const std::string password = passWordText->text();
  const std::string code = verifyText->text();
  // Checks run in order and the first failure shows its toast and stops, so an empty mobile shows
  // "请输入手机号" rather than the length message.
  if (mobile.empty()) return ProgressHUD_Toast::showError("请输入手机号");
  if (utf16Length(mobile) != 11) return ProgressHUD_Toast::showError("请输入正确的手机号");
  // A password of 5 units is rejected; 6 passes.
  if (utf16Length(password) < 6) return ProgressHUD_Toast::showError("请输入6位以上密码");
  if (code.empty()) return ProgressHUD_Toast::showError("请输入验证码");

  // registType is set just before being sent as "Type".
  registType = "1";
  const Value fields{{"Mobile", mobile}, {"SMSCode", code}, {"Type", registType}};
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  auto self = this->self();
  // The reply holds only a weak pointer, so it does nothing once the controller is gone.
  std::weak_ptr<Kp_RegistController> weak = self;
  // Step 2 gets the values that were checked, not what the fields hold when the reply comes.
  auto ticket = requests_.start("check");
  KpNetwork::GETWithURL(
      "/SMS/CheckVerificationCode", fields,
      ticket.guard([weak, mobile, password, code](const Value& reply) {
        NSLog("验证码校验: success=" + describe(valueFor(reply, "success")));
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        // The HUD is hidden before this check, so it goes away on a bad reply as well; a bad reply
        // pushes nothing.
        if (!KpReply::check(reply)) return;
        auto step2 = std::make_shared<Kp_RegistController2>();
        step2->phoneNum = mobile;
        step2->passWordNum = password;
        step2->verifyNum = code;
        // Step 2 is pushed only when this screen sits in a navigation controller.
        if (auto nav = self->navigationController()) nav->pushViewController(step2, true);
      }),
      ticket.guard(KpReply::onFailure(self, "")));
}

void Kp_RegistController::eyeClick(const std::shared_ptr<KpZ_Button>& button) {
  // A null button is ignored.
  if (button) toggleSecure(*passWordText, *button);
}

std::shared_ptr<UIView> Kp_RegistController::keptAboveKeyboard() const { return nextBtn; }
