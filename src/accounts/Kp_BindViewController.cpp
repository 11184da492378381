#include "accounts/Kp_BindViewController.h"

#include "accounts/KpLogInRequests.h"
#include "accounts/Kp_TextField.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "support/KpUserRecord.h"
#include "progresshud/ProgressHUD.h"
#include "buttons/KpZ_Button.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"
#include "support/KpShell.h"

void Kp_BindViewController::viewDidLoad() {
  Kp_AccountFormController::viewDidLoad();
  setUI();
}

void Kp_BindViewController::setUI() {
  auto v = view();
  auto self = this->self();
  addTapToEndEditing();
  setTitle("绑定手机");
  addBackground();
  addTopBar("绑定手机");

  // Fields span the view less 20 points on each side, and each one sits 30 below the one before
  // it: 120, then 195.
  const double w = v->width() - 40;
  phoneText = setupFrame(CGRectMake(20, 120, w, 45), "请输入手机号");
  phoneText->keyboardType = UIKeyboardType::NumberPad;
  verifyText = setupFrame(CGRectMake(20, phoneText->y() + phoneText->height() + 30, w, 45), "请输入验证码");
  verifyText->setRightView(makeTextCodeButton("5"));
  verifyText->rightViewMode = UITextFieldViewMode::Always;

  std::shared_ptr<UIView> voiceLine;
  // The line's view is asked for so the confirm button can be placed 10 points under it rather
  // than under the code field.
  sendVerify = addVoiceLine("11", v->height() - 100, &voiceLine);

  sureBtn = UIButton::buttonWithType(UIButtonType::Custom);
  // keptAboveKeyboard returns this button, so the keyboard lift keeps it in view with the field
  // being edited.
  sureBtn->setFrame(CGRectMake(20, voiceLine->y() + voiceLine->height() + 10, verifyText->width(), verifyText->height()));
  sureBtn->setTitle("确定", UIControlStateNormal);
  sureBtn->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
  sureBtn->addTarget(self, &Kp_BindViewController::sure, UIControlEventTouchUpInside);
  v->addSubview(sureBtn);
}

std::shared_ptr<UITextField> Kp_BindViewController::mobileField() const { return phoneText; }

// Goes back to the navigation root, not just one screen back.
void Kp_BindViewController::doBack() {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void Kp_BindViewController::sure(const std::shared_ptr<UIButton>&) {
  // The length is counted in UTF-16 units, so an 11-digit number passes and a 10-digit one stops
  // here, before any request.
  if (utf16Length(phoneText->text()) != 11) return ProgressHUD_Toast::showError("请输入正确的手机号");
  if (verifyText->text().empty()) return ProgressHUD_Toast::showError("请输入验证码");

  // Copied so the handler stores the number that was sent, even if the field is edited meanwhile.
  const std::string mobile = phoneText->text();
  const Value fields{{"Mobile", mobile}, {"NickName", nickName}, {"SMSCode", verifyText->text()}};
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  auto self = this->self();
  auto bound = [mobile](Kp_BindViewController& screen, const Value& reply) {
    ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
    // The record from the log-in, with the number just bound; the binding reply's record, when
    // it gives one, fills in what the log-in could not know (the account's id).
    Value record = screen.data.is_object() ? screen.data : Value::object();
    const Value& given = valueFor(reply, "data");
    if (given.is_object()) {
      // Keys in the reply's data overwrite keys of the same name from the log-in data; keys found
      // in only one of them are kept.
      for (const auto& [key, value] : given.items()) record[key] = value;
    }
    // Set last, so a "Mobile" in either record cannot replace the number just bound.
    record["Mobile"] = mobile;
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(nullsToEmptyText(record), "KpuserInfo");
    defaults.setObject("1", "ISOAuthLogin");
    NSLog("绑定手机成功 UserId=" + stringValue(valueFor(record, "UserId")));
    screen.openMianController();
  };
  auto onReply = KpReply::onReply<Kp_BindViewController>(self, bound, KpReply::Reading::Boolean);
  // The binding completes a log-in: a newer log-in from any screen outdates it.
  auto ticket = KpLogInRequests::start();
  KpNetwork::POSTWithHeaders(
      "/User/UpdateMobile", fields, {},
      ticket.guard([onReply](const Value& reply, const HTTPResponse& response) {
        // On a successful reply the log-in is marked done and the response's "ETag" header is
        // stored before the screen's own handler runs.
        if (KpReply::succeeded(reply, KpReply::Reading::Boolean)) {
          KpLogInRequests::succeeded();
          KpUserRecord::storeTag(response.valueForHTTPHeaderField("ETag"));
        }
        onReply(reply);
      }),
      ticket.guard(KpReply::onFailure(self, "修改失败")));
}

void Kp_BindViewController::openMianController() {
  if (auto shell = KpShell::shared()) shell->showShell();
}

std::shared_ptr<UIView> Kp_BindViewController::keptAboveKeyboard() const { return sureBtn; }
