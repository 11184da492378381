/*
 * Builds the log-in form inside a scroll view and fills it from the stored log-in record, logging
 * in by itself when a password is known. A log-in posts the credentials and, on success, writes
 * the record and user data to user defaults and shows the shell. While a field is being edited,
 * the whole view is lifted above the keyboard and the scroll view gets bottom room, so a drag can
 * reach the buttons. Ending the edit undoes both. The hidden QQ and WeChat buttons fetch a
 * platform user through the sharing SDK and post it to the OAuth log-in. That path either finishes
 * the same way or pushes a binding screen.
 */
#include "accounts/Kp_LoginController.h"

#include <algorithm>
#include <cmath>

#include "accounts/KpLogInRequests.h"
#include "accounts/Kp_AccountFormController.h"
#include "accounts/Kp_TextField.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/KpKeyboardScroller.h"
#include "classify/KpUtil.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "media/AVAudioPlayer.h"
#include "net/Reachability.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "sdk/SharingSDK.h"
#include "support/KpCredentialStore.h"
#include "support/KpUserRecord.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISwipeGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"
#include "support/KpShell.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::bottom;
// Right edge of a view in its superview's coordinates: x plus width.
double right(const std::shared_ptr<UIView>& v) { return v->x() + v->width(); }

}  // namespace

void Kp_LoginController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  auto v = view();
  const bool primary = KpNetwork::isPrimarySchoolEdition();
  const CGRect screen = UIScreen::mainScreen().bounds();

  // 1. Taps anywhere end editing; controls still get their taps.
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_LoginController::viewTapped);
  tap->cancelsTouchesInView = false;
  v->addGestureRecognizer(tap);
  v->setBackgroundColor(UIColor::whiteColor());
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);

  // 2. Everything lies in a scroll view that scrolling only uses to end editing.
  auto scroll = UIScrollView::create(CGRectMake(0, -20, screen.size.width, screen.size.height + 20));
  // A zero content size keeps the form from scrolling at rest. giveFormRoomAboveKeyboard sets a
  // real size only while the keyboard is up, and takeFormRoomBack sets zero again.
  scroll->setContentSize(CGSizeMake(0, 0));
  // As delegate, this controller receives scrollViewDidScroll, which ends editing on a drag unless
  // room above the keyboard has been given.
  scroll->setDelegate(self);
  v->addSubview(scroll);
  // Kept so the keyboard handling can change the scroll view's inset, content size and offset
  // later.
  form_ = scroll;

  // 3. Background and 4. logo.
  auto background = UIImageView::create(v->bounds());
  background->setUserInteractionEnabled(true);
  // The primary-school edition uses its own background and logo images.
  background->setImage(UIImage::imageNamed(primary ? "back_03" : "ic_selectversion_bg"));
  scroll->addSubview(background);
  auto logo = UIImageView::create(CGRectMake((v->width() - 200) / 2, 40, 200, 125));
  logo->setImage(UIImage::imageNamed(primary ? "02" : "ic_appintro"));
  scroll->addSubview(logo);

  // 5. The three fields.
  struct FieldSpec {
    std::shared_ptr<Kp_TextField>* field;
    const char* placeholder;
    const char* image;
  };
  // Each entry holds the address of the member to fill, so the loop below both creates the field
  // and stores it. The array order is the top-to-bottom order on screen: phone, user name,
  // password.
  const FieldSpec specs[] = {{&phoneText, "手机号", "05"}, {&userNameText, "用户名", "08"}, {&passWardText, "密码", "06"}};
  // Fields are 270 wide, centred, 40 tall and 20 apart, starting 20 below the logo. With the logo
  // at y 40 and 125 tall, the fields sit at y 185, 245 and 305.
  double y = bottom(logo) + 20;
  for (const auto& s : specs) {
    auto field = Kp_TextField::initWithFrame(CGRectMake((v->width() - 270) / 2, y, 270, 40));
    // Each field reports to this controller, which lifts the view when editing begins and lowers
    // it when editing ends.
    field->delegate = self;
    field->setPlaceholder(s.placeholder);
    field->background = UIImage::imageNamed(s.image);
    field->leftView()->setFrame(CGRectMake(0, 0, 30, 25));
    scroll->addSubview(field);
    *s.field = field;
    y = bottom(field) + 20;
  }
  phoneText->keyboardType = UIKeyboardType::NumberPad;
  passWardText->setSecureTextEntry(true);

  // 6. Show-password button.
  eye = UIButton::buttonWithType(UIButtonType::Custom);
  // The eye sits inside the right end of the password field, 40 points in from its right edge and
  // 5 below its top.
  eye->setFrame(CGRectMake(right(passWardText) - 40, passWardText->y() + 5, 30, 30));
  eye->setImage(UIImage::imageNamed("eye"), UIControlStateNormal);
  eye->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  eye->accessibilityLabel = "显示密码";
  eye->addTarget(self, &Kp_LoginController::eyeclick, UIControlEventTouchUpInside);
  scroll->addSubview(eye);

  // 7. Forgotten password.
  auto forget = UIButton::buttonWithType(UIButtonType::Custom);
  // Right-aligned with the password field, just below it. The platform-row check further down may
  // move it below the register button.
  forget->setFrame(CGRectMake(right(passWardText) - 70, bottom(passWardText) + 2, 70, 32));
  forget->setTitle("忘记密码?", UIControlStateNormal);
  forget->titleLabel()->setFont(UIFont::systemFontOfSize(13));
  forget->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
  forget->addTarget(self, &Kp_LoginController::forgertbtnClicked, UIControlEventTouchUpInside);
  scroll->addSubview(forget);

  // 8. Log-in and register.
  auto enter = UIButton::buttonWithType(UIButtonType::Custom);
  // Log-in sits 30 below the password field, and register sits 50 below log-in's top.
  enter->setFrame(CGRectMake(passWardText->x(), bottom(passWardText) + 30, 270, 43));
  enter->setBackgroundImage(UIImage::imageNamed("09d"), UIControlStateNormal);
  enter->setTitle("登录", UIControlStateNormal);
  enter->addTarget(self, &Kp_LoginController::enterBtnClick, UIControlEventTouchUpInside);
  scroll->addSubview(enter);
  auto reg = UIButton::buttonWithType(UIButtonType::Custom);
  reg->setFrame(CGRectMake(passWardText->x(), enter->y() + 50, 270, 43));
  reg->setBackgroundImage(UIImage::imageNamed("10d"), UIControlStateNormal);
  reg->setTitle("注册", UIControlStateNormal);
  reg->addTarget(self, &Kp_LoginController::registerBtnClick, UIControlEventTouchUpInside);
  scroll->addSubview(reg);
  // Stored for textFieldDidBeginEditing and giveFormRoomAboveKeyboard, which measure where the
  // buttons lie in the window.
  enterButton_ = enter;
  registerButton_ = reg;

  // 9. QQ and WeChat, hidden.
  double platformY = v->height() - 60;
  // The two 85-wide buttons get equal gaps: the width left after 170 points is split three ways.
  // On a 320-wide view the gap is 50, putting QQ at x 50 and WeChat at x 185.
  const double gap = (v->width() - 170) / 3;
  // If the bottom row would fall at or above the forget button, the row moves to 10 above the
  // forget button's old bottom. The forget button then moves below the register button. The row's
  // y is taken before the forget button moves.
  if (!(platformY > forget->y())) {
    platformY = bottom(forget) - 10;
    forget->setFrame(CGRectMake(right(passWardText) - 70, bottom(reg), 70, 32));
  }
  qqButton = UIButton::buttonWithType(UIButtonType::Custom);
  qqButton->setFrame(CGRectMake(gap, platformY, 85, 30));
  qqButton->setBackgroundImage(UIImage::imageNamed("12"), UIControlStateNormal);
  qqButton->addTarget(self, &Kp_LoginController::qqBtnClick, UIControlEventTouchUpInside);
  qqButton->setHidden(true);
  scroll->addSubview(qqButton);
  weChatButton = UIButton::buttonWithType(UIButtonType::Custom);
  weChatButton->setFrame(CGRectMake(2 * gap + 85, platformY, 85, 30));
  weChatButton->setBackgroundImage(UIImage::imageNamed("11"), UIControlStateNormal);
  weChatButton->addTarget(self, &Kp_LoginController::weChatBtnClick, UIControlEventTouchUpInside);
  weChatButton->setHidden(true);
  scroll->addSubview(weChatButton);

  // 10. A swipe to the right goes back.
  auto swipe = UISwipeGestureRecognizer::initWithTarget(self, &Kp_LoginController::doBack);
  swipe->direction = UISwipeGestureRecognizerDirectionRight;
  v->addGestureRecognizer(swipe);

  // 11.
  fillFromLoginRecord();
}

void Kp_LoginController::fillFromLoginRecord() {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  Value record = defaults.objectForKey("KploginInfo");
  // No record, or one that is not an object, leaves the fields empty and sends nothing.
  if (!record.is_object()) return;
  auto& store = KpCredentialStore::shared();
  // A record written with the password in it moves the password to the credential store. The
  // record gives it up only once the store holds it; until then the record's copy is used.
  const std::string inRecord = stringValue(valueFor(record, "Password"));
  // The record's copy is blanked and written back only when the store accepts the password. If
  // setLoginPassword fails, the record keeps its copy for the next start.
  if (!inRecord.empty() && store.setLoginPassword(inRecord)) {
    record["Password"] = "";
    defaults.setObject(record, "KploginInfo");
  }
  phoneText->setText(stringValue(valueFor(record, "Mobile")));
  userNameText->setText(stringValue(valueFor(record, "UserName")));
  // An empty record password falls back to the store, so a record that was already cleared still
  // yields the saved password.
  const std::string password = inRecord.empty() ? store.loginPassword() : inRecord;
  passWardText->setText(password);
  // The user type is overwritten only when the record has the key; otherwise type keeps its
  // current value.
  if (hasKey(record, "UserType")) type = stringValue(valueFor(record, "UserType"));
  // A known password starts the log-in at once, through the same checks as a tap on the button.
  if (!password.empty()) {
    NSLog("自动登录");
    enterBtnClick();
  }
}

void Kp_LoginController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The returned player is held in player, which keeps a reference to it until the next appearance
  // replaces it.
  player = KpScreenSound::play("ui_click_in");
}

void Kp_LoginController::enterBtnClick() {
  // The keyboard goes first: the form comes back down, so the progress box is not shown in a view
  // lifted above the top of the screen.
  view()->endEditing(true);
  const std::string mobile = phoneText->text();
  const std::string userName = userNameText->text();
  const std::string password = passWardText->text();
  // The password is sent only encrypted by KpUtil::encryptPassWord. The plain text is kept
  // separately for the credential store in the reply handler.
  Value fields{{"Mobile", mobile},
               {"UserName", userName},
               {"Password", KpUtil::encryptPassWord(password)},
               {"UserType", type}};

  // The mobile number must be exactly 11 UTF-16 code units long. The checks run in order, and the
  // first failure shows its message and returns before any request.
  if (utf16Length(mobile) != 11) {
    ProgressHUD_Toast::showError("请输入正确的手机号");
    return;
  }
  if (userName.empty()) {
    ProgressHUD_Toast::showError("请输入用户名");
    return;
  }
  if (password.empty()) {
    ProgressHUD_Toast::showError("请输入密码");
    return;
  }

  auto v = view();
  // The progress box goes on this view, and both reply handlers below hide it.
  auto hud = ProgressHUD::showHUDAddedTo(v, true);
  hud->setMode(ProgressHUDMode::Indeterminate);
  hud->setLabelText("正在登录");

  auto& reach = Reachability::reachabilityForInternetConnection();
  const auto status = reach.currentReachabilityStatus();
  if (status == Reachability::NetworkStatus::NotReachable) {
    ProgressHUD::hideHUDForView(v, true);
    ProgressHUD_Toast::showError("登录失败");
  }
  NSLog(std::string("网络状态: ") + Reachability::describe(status));

  // The reply is handled even when the screen has gone meanwhile, unless a newer log-in was sent.
  auto self = this->self();
  // Each log-in takes a new ticket, and its guard wraps both the success and the failure handler.
  auto ticket = KpLogInRequests::start();
  KpNetwork::POSTWithHeaders(
      "/Account/Login", fields, {},
      ticket.guard([self, fields, password](const Value& reply, const HTTPResponse& response) {
        ProgressHUD::hideHUDForView(self->view(), true);
        if (!KpReply::check(reply)) return;
        KpLogInRequests::succeeded();
        auto& defaults = NSUserDefaults::standardUserDefaults();
        // The password that was sent goes to the credential store and the record keeps none. A
        // record that already held this password (written before the store existed) keeps its
        // copy while the store cannot be written, so the next start can still log in.
        const Value previous = defaults.objectForKey("KploginInfo");
        // setLoginPassword reports whether the store took the password, and that result decides
        // what the record keeps.
        const bool stored = KpCredentialStore::shared().setLoginPassword(password);
        Value record = fields;
        // Case 1: the store write fails and the earlier record held the same password, so the
        // record keeps it. Case 2: the store write fails and the earlier record held another
        // password or none, so the record gets an empty one. Case 3: the store write succeeds, so
        // the record always gets an empty password.
        const bool keepOlderCopy = !stored && stringValue(valueFor(previous, "Password")) == password;
        record["Password"] = keepOlderCopy ? password : "";
        defaults.setObject(record, "KploginInfo");
        const Value& data = valueFor(reply, "data");
        // A reply without data removes any earlier user info rather than keeping it. Otherwise
        // nulls inside data become empty text before storing.
        if (data.is_null()) {
          defaults.removeObjectForKey("KpuserInfo");
        } else {
          defaults.setObject(nullsToEmptyText(data), "KpuserInfo");
        }
        // The reply's ETag header value is stored through KpUserRecord::storeTag.
        KpUserRecord::storeTag(response.valueForHTTPHeaderField("ETag"));
        // "0" marks a password log-in; the OAuth path writes "1" to the same key.
        defaults.setObject("0", "ISOAuthLogin");
        self->openMianController();
        defaults.synchronize();
        ProgressHUD_Toast::showSuccess("登陆成功");
      }),
      ticket.guard([self](const Value&, const std::string&) {
        ProgressHUD::hideHUDForView(self->view(), true);
        ProgressHUD_Toast::showError("登录失败了");
      }));
}

void Kp_LoginController::openMianController() {
  if (auto shell = KpShell::shared()) shell->showShell();
}

void Kp_LoginController::registerBtnClick() {
  auto next = KpScreenSlots::make("Kp_RegistController");
  // Nothing happens if KpScreenSlots yields no screen or there is no navigation controller; the
  // same holds for the forget screen below.
  if (next && navigationController()) navigationController()->pushViewController(next, true);
}

void Kp_LoginController::forgertbtnClicked() {
  auto next = KpScreenSlots::make("Kp_ForgetController");
  if (next && navigationController()) navigationController()->pushViewController(next, true);
}

void Kp_LoginController::eyeclick() { Kp_AccountFormController::toggleSecure(*passWardText, *eye); }

void Kp_LoginController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void Kp_LoginController::viewTapped(const std::shared_ptr<UIGestureRecognizer>&) { view()->endEditing(true); }

void Kp_LoginController::scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) {
  // Dragging the form to reach what the keyboard covers keeps the keyboard.
  if (!formRoomAboveKeyboard_) view()->endEditing(true);
}

void Kp_LoginController::giveFormRoomAboveKeyboard(double lift) {
  auto v = view();
  // Nothing happens before the scroll view exists or while the view is off-screen, since the sums
  // below use window coordinates.
  if (!form_ || !v->window()) return;
  // From where the lift leaves the form, a drag may bring "注册" up above the keyboard and back.
  formRoomAboveKeyboard_ = true;
  // The offset is reset first, so scrolling starts from the form at rest.
  form_->setContentOffset(CGPointZero);
  const double keyboardTop = UIKeyboard::shared()->frameInWindow().origin.y;
  const auto lastButton = registerButton_ ? registerButton_ : enterButton_;
  // The lowest button's bottom in window coordinates, minus the view's y and minus the lift.
  // Example: a bottom at 500, view y at -100 and lift 100 give 500 + 100 - 100 = 500.
  const double buttonsBottom =
      lastButton ? CGRectGetMaxY(lastButton->convertRectToView(lastButton->bounds(), nullptr)) - v->y() - lift : 0;
  // Content exactly as big as the scroll view's bounds, plus a bottom inset, lets the form scroll
  // only by that inset.
  form_->setContentSize(form_->bounds().size);
  UIEdgeInsets inset = form_->contentInset();
  // The inset is how far the buttons, plus 8 points, reach below the keyboard top, and never
  // negative. With buttonsBottom 500 and the keyboard top at 400, the inset is 108. Buttons
  // already clear of the keyboard get no room.
  inset.bottom = std::max(0.0, buttonsBottom + 8 - keyboardTop);
  form_->setContentInset(inset);
}

void Kp_LoginController::takeFormRoomBack() {
  // Only room that was given is undone, so a call without a prior give, or a second call, leaves
  // the form alone.
  if (!form_ || !formRoomAboveKeyboard_) return;
  form_->setContentInset(UIEdgeInsets{});
  form_->setContentSize(CGSizeMake(0, 0));
  form_->setContentOffset(CGPointZero);
  // Cleared last: while the flag is still set, a scroll caused by the resets above does not end
  // editing.
  formRoomAboveKeyboard_ = false;
}

void Kp_LoginController::textFieldDidBeginEditing(UITextField& textField) {
  auto v = view();
  // Starts from the shared lift for a field at this y in a view of this height.
  int offset = Kp_AccountFormController::keyboardLift(textField.frame().origin.y, v->height());
  // On a short screen that lift leaves "登录" and "注册" under the keyboard: lift further, as far
  // as the field being edited stays below the status bar.
  if (v->window() && enterButton_ && registerButton_) {
    const double lifted = v->y();
    // Window rectangles are shifted by minus the view's current y, so they describe the layout at
    // rest whatever lift is already applied.
    auto atRest = [&](const std::shared_ptr<UIView>& w) {
      return CGRectOffset(w->convertRectToView(w->bounds(), nullptr), 0, -lifted);
    };
    const CGRect buttons = CGRectUnion(atRest(enterButton_), atRest(registerButton_));
    const CGRect field = CGRectOffset(textField.convertRectToView(textField.bounds(), nullptr), 0, -lifted);
    const double keyboardTop = UIKeyboard::shared()->frameInWindow().origin.y;
    // KpKeyboardScroller::scrollNeeded works out a lift from the field, the union of the two
    // buttons, a margin of 20 and the keyboard top. The larger of that and the basic lift is kept,
    // rounded up to whole points.
    const double more = KpKeyboardScroller::scrollNeeded(field, buttons, 20, keyboardTop, 0);
    offset = std::max(offset, static_cast<int>(std::ceil(more)));
    // Where the buttons need the first field to go, it goes off the top whole, not cut in two.
    offset = static_cast<int>(std::ceil(Kp_AccountFormController::liftCuttingNoField(
        offset, Kp_AccountFormController::textFieldsAtRest(v, lifted), field, v->height() - keyboardTop)));
  }
  UIView::beginAnimations("ResizeForKeyboard");
  UIView::setAnimationDuration(0.5);
  // An offset below 1 leaves the frame untouched, so this step never moves the view down.
  if (offset >= 1) v->setFrame(CGRectMake(0, -offset, v->width(), v->height()));
  UIView::commitAnimations();
  // A negative offset counts as no lift when sizing the scroll room.
  giveFormRoomAboveKeyboard(std::max(offset, 0));
}

void Kp_LoginController::textFieldDidEndEditing(UITextField&) {
  // The scroll room is removed first, then the view animates back to y 0 over half a second.
  takeFormRoomBack();
  auto v = view();
  UIView::beginAnimations("");
  UIView::setAnimationDuration(0.5);
  v->setFrame(CGRectMake(0, 0, v->width(), v->height()));
  UIView::commitAnimations();
}

// ---- QQ and WeChat

void Kp_LoginController::qqBtnClick() { platformLogin(SocialPlatformTypeQQ); }

void Kp_LoginController::weChatBtnClick() {
  // Only the WeChat path shows a progress box here, and handlePlatformUser hides it for WeChat
  // alone.
  ProgressHUD::showHUDAddedTo(view(), true);
  NSLog("weChatBtnClick   begin   ...");
  platformLogin(SocialPlatformTypeWechat);
}

void Kp_LoginController::platformLogin(int platformType) {
  auto self = this->self();
  // The callback holds a strong reference, which keeps the controller alive until the SDK answers.
  SharingSDK::getUserInfo(platformType, [self, platformType](SocialResponseState state, const SocialUser* user,
                                                                 const std::string& error) {
    self->handlePlatformUser(platformType, state, user, error);
  });
}

void Kp_LoginController::handlePlatformUser(int platformType, SocialResponseState state, const SocialUser* user,
                                            const std::string& error) {
  const bool weChat = platformType == SocialPlatformTypeWechat;
  // The box is hidden before the state check, so failure and success both clear it for WeChat.
  if (weChat) ProgressHUD::hideAllHUDsForView(view(), true);
  // A failed state or a missing user logs the error and ends without any request.
  if (state != SocialResponseState::Success || !user) {
    NSLog(weChat ? "WeChat登录失败 " + error : error);
    return;
  }
  // The credential token is a secret: it goes to the web API and nowhere else.
  NSLog("uid=" + user->uid + " nickname=" + user->nickname);
  // The platform uid goes as openid and the platform name as openType, along with the current user
  // type.
  const Value fields{{"openid", user->uid},
                     {"NickName", user->nickname},
                     {"Avatar", user->icon},
                     {"openType", weChat ? "WeChat" : "QQ"},
                     {"UserType", type},
                     {"openToken", user->credential.token}};
  auto self = this->self();
  // The nickname is copied into the reply handler, so the handler does not reach back to the user
  // pointer.
  const std::string nickName = user->nickname;
  auto ticket = KpLogInRequests::start();
  auto onReply = [self, nickName](const Value& reply, const HTTPResponse& response) {
    self->handleOAuthReply(reply, nickName, response.valueForHTTPHeaderField("ETag"));
  };
  KpNetwork::POSTWithHeaders("/Account/OAuthLogin", fields, {}, ticket.guard(onReply),
                             ticket.guard([weChat](const Value&, const std::string&) {
                               if (!weChat) NSLog("第三方登录请求失败");
                             }));
}

void Kp_LoginController::handleOAuthReply(const Value& reply, const std::string& nickName,
                                          const std::optional<std::string>& tag) {
  // An unsuccessful reply hides the box and shows the server's "message" text.
  if (!KpReply::succeeded(reply)) {
    ProgressHUD::hideHUDForView(view(), true);
    ProgressHUD_Toast::showError(valueFor(reply, "message"));
    return;
  }
  const Value& data = valueFor(reply, "data");
  // Any code other than 3 is a finished log-in. User info is stored or removed as on the password
  // path, the tag is stored, and ISOAuthLogin is set to "1" before the shell opens.
  if (intValue(valueFor(reply, "code")) != 3) {
    ProgressHUD::hideHUDForView(view(), true);
    KpLogInRequests::succeeded();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (data.is_null()) {
      defaults.removeObjectForKey("KpuserInfo");
    } else {
      defaults.setObject(nullsToEmptyText(data), "KpuserInfo");
    }
    KpUserRecord::storeTag(tag);
    defaults.setObject("1", "ISOAuthLogin");
    openMianController();
    ProgressHUD_Toast::showSuccess("登陆成功");
    return;
  }
  // The account has no mobile number yet: the binding screen stores the record once bound.
  auto bind = KpScreenSlots::make("Kp_BindViewController", Value{{"nickName", nickName}, {"data", data}});
  if (bind && navigationController()) navigationController()->pushViewController(bind, true);
}
