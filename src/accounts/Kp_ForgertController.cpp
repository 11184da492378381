/*
 * The older reset form. viewDidLoad places four fields on the background picture, the code button
 * beside the narrower code field, and the save button at the bottom. A tap ends editing and a
 * right swipe goes back. sendmessege requests a code for the typed number and counts down 60
 * seconds on the tapped button. save checks every field and posts the reset with the password
 * passed through KpUtil::encryptPassWord. Each request runs under a named ticket of requests_, so
 * its replies act only while the screen lives.
 */
#include "accounts/Kp_ForgertController.h"

#include "accounts/Kp_TextField.h"
#include "accounts/UIButton_CountDown.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/KpUtil.h"
#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UISwipeGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"

// Hides the navigation bar each time the screen appears and plays "ui_click_in", keeping the
// player in `player`.
void Kp_ForgertController::viewWillAppear(bool animated) {
  Kp_AccountFormController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  player = KpScreenSound::play("ui_click_in");
}

void Kp_ForgertController::viewDidLoad() {
  Kp_AccountFormController::viewDidLoad();
  auto v = view();
  auto self = this->self();
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_ForgertController::viewTapped);
  // Lets the buttons and fields still receive the taps this recognizer also sees.
  tap->cancelsTouchesInView = false;
  v->addGestureRecognizer(tap);
  addBackground();
  addTopBar("找回密码");

  struct Spec {
    std::shared_ptr<Kp_TextField>* field;
    double width;
    const char* placeholder;
    const char* background;
  };
  // The code field is 191 wide, leaving room for the 80-point code button placed 20 points to its
  // right.
  const Spec specs[] = {{&_usernameFied, 270, "   请输入用户名", "15"},
                        {&_phoneTextField, 270, "   请输入您的手机号", "15"},
                        {&_yanzhengField, 191, "   请输入手机验证码", "16"},
                        {&_passwordFied, 270, "   请输入密码", "15"}};
  // 64 for the top bar plus 20; with rows 40 high and 20 apart, the fields sit at y 84, 144, 204
  // and 264.
  double y = 64 + 20;
  for (const auto& s : specs) {
    // Each field starts at the left of a 270-wide column centred in the view: x 25 on a 320-wide
    // view.
    auto field = Kp_TextField::initWithFrame(CGRectMake((v->width() - 270) / 2, y, s.width, 40));
    field->delegate = std::static_pointer_cast<UITextFieldDelegate>(self);
    field->setPlaceholder(s.placeholder);
    field->background = UIImage::imageNamed(s.background);
    backImageview->addSubview(field);
    *s.field = field;
    y += 40 + 20;
  }
  _phoneTextField->keyboardType = UIKeyboardType::NumberPad;
  _yanzhengField->keyboardType = UIKeyboardType::NumberPad;
  _passwordFied->setSecureTextEntry(true);

  sendNumberBtn = UIButton::buttonWithType(UIButtonType::Custom);
  sendNumberBtn->setFrame(CGRectMake(_yanzhengField->x() + _yanzhengField->width() + 20, _yanzhengField->y(), 80, 40));
  sendNumberBtn->setBackgroundImage(UIImage::imageNamed("18"), UIControlStateNormal);
  sendNumberBtn->accessibilityLabel = "获取验证码";
  sendNumberBtn->addTarget(self, &Kp_ForgertController::sendmessege, UIControlEventTouchUpInside);
  backImageview->addSubview(sendNumberBtn);

  saveBtn = UIButton::buttonWithType(UIButtonType::Custom);
  // 300 wide and centred, with its bottom 20 points above the view's bottom.
  saveBtn->setFrame(CGRectMake((v->width() - 300) / 2, v->height() - 70, 300, 50));
  saveBtn->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
  saveBtn->setTitle("保存", UIControlStateNormal);
  saveBtn->addTarget(self, &Kp_ForgertController::save, UIControlEventTouchUpInside);
  backImageview->addSubview(saveBtn);

  // A right swipe anywhere calls doBack.
  auto swipe = UISwipeGestureRecognizer::initWithTarget(self, &Kp_ForgertController::doBack);
  swipe->direction = UISwipeGestureRecognizerDirectionRight;
  v->addGestureRecognizer(swipe);
}

std::shared_ptr<UITextField> Kp_ForgertController::mobileField() const { return _phoneTextField; }

void Kp_ForgertController::sendmessege(const std::shared_ptr<UIButton>& sender) {
  const std::string mobile = _phoneTextField->text();
  if (mobile.empty()) return ProgressHUD_Toast::showError("请输入手机号");
  // The empty case gets its own message first; any other length than 11 UTF-16 units is rejected
  // next.
  if (utf16Length(mobile) != 11) return ProgressHUD_Toast::showError("输入的手机号码无效");
  auto button = sender;
  // The spinner covers the form until the reply: one code request at a time.
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  // Held weakly so the pending request does not keep the view alive; if the view is gone, nothing
  // is hidden.
  std::weak_ptr<UIView> weakView = v;
  auto hide = [weakView] {
    if (auto view = weakView.lock()) ProgressHUD::hideAllHUDsForView(view, true);
  };
  auto ticket = requests_.start("code");
  KpNetwork::GETWithURL("/SMS/Send", Value{{"Mobile", mobile}, {"Type", "3"}}, ticket.guard([button, hide](const Value& reply) {
    hide();
    if (!KpReply::succeeded(reply)) {
      ProgressHUD_Toast::showError("获取验证码失败:" + describe(valueFor(reply, "message")));
      return;
    }
    ProgressHUD_Toast::showSuccess(describe(valueFor(reply, "message")));
    // On success the "18" picture is cleared and a 60-second countdown with "点击重新获取" and "s" runs
    // on the button, in 12-point type.
    if (!button) return;
    button->setBackgroundImage(nullptr, UIControlStateNormal);
    UIButton_CountDown::startWithTime(button, 60, "点击重新获取", "s", nullptr, nullptr);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(12));
  }), ticket.guard([hide](const Value&, const std::string&) { hide(); }));
}

// Empty fields are checked in the order user name, mobile, password, code, and only the first
// empty one is reported.
void Kp_ForgertController::save(const std::shared_ptr<UIButton>&) {
  if (_usernameFied->text().empty()) return ProgressHUD_Toast::showError("请输入用户名");
  if (_phoneTextField->text().empty()) return ProgressHUD_Toast::showError("请输入手机号");
  if (_passwordFied->text().empty()) return ProgressHUD_Toast::showError("请输入密码");
  if (_yanzhengField->text().empty()) return ProgressHUD_Toast::showError("请输入验证码");
  // Reached only by a number that is not empty but is not 11 UTF-16 units long.
  if (utf16Length(_phoneTextField->text()) != 11) return ProgressHUD_Toast::showError("请输入正确的手机号");
  const Value fields{{"Mobile", _phoneTextField->text()},
                     {"UserAccount", _usernameFied->text()},
                     {"Password", KpUtil::encryptPassWord(_passwordFied->text())},
                     {"SMSCode", _yanzhengField->text()}};
  // The spinner covers the form until the reply: one reset at a time.
  ProgressHUD::showHUDAddedTo(view(), true);
  // Called through onReply with the Boolean reading; showSuccessAndPop shows the reply and pops
  // the screen.
  auto done = [](Kp_ForgertController& screen, const Value& reply) { KpReply::showSuccessAndPop(reply, screen); };
  auto ticket = requests_.start("reset");
  KpNetwork::POSTWithURL("/User/FindPwd", fields,
                         ticket.guard(KpReply::onReply<Kp_ForgertController>(self(), done, KpReply::Reading::Boolean)),
                         ticket.guard(KpReply::onFailure(self(), "修改失败")));
}

std::shared_ptr<UIView> Kp_ForgertController::keptAboveKeyboard() const { return saveBtn; }
