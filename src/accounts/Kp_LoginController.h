#pragma once
// The log-in screen: mobile number, user name and password; the automatic log-in with a stored
// password; the QQ / WeChat log-in behind its hidden buttons. A log-in replaces the window's
// root with the side-menu shell.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "uikit/UIScrollViewDelegate.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class Kp_TextField;
class UIButton;
class UIGestureRecognizer;
class UIScrollView;
struct SocialUser;
enum class SocialResponseState;

class Kp_LoginController : public UIViewController, public UIScrollViewDelegate, public UITextFieldDelegate {
 public:
  OBJECT_CLASS(Kp_LoginController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Actions.
  void enterBtnClick();
  void registerBtnClick();
  void forgertbtnClicked();
  void eyeclick();
  void qqBtnClick();
  void weChatBtnClick();
  void openMianController();
  void doBack();
  void viewTapped(const std::shared_ptr<UIGestureRecognizer>& recognizer);

  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;
  void textFieldDidBeginEditing(UITextField& textField) override;
  void textFieldDidEndEditing(UITextField& textField) override;

  // "Student-" or "Teacher-", sent as UserType.
  std::string type;
  std::shared_ptr<AVAudioPlayer> player;

  std::shared_ptr<Kp_TextField> phoneText;
  std::shared_ptr<Kp_TextField> userNameText;
  std::shared_ptr<Kp_TextField> passWardText;
  std::shared_ptr<UIButton> eye;
  std::shared_ptr<UIButton> qqButton;
  std::shared_ptr<UIButton> weChatButton;

 private:
  std::shared_ptr<UIButton> enterButton_;
  std::shared_ptr<UIButton> registerButton_;
  // While the keyboard is up the form scrolls within the room left above it.
  std::shared_ptr<UIScrollView> form_;
  bool formRoomAboveKeyboard_ = false;
  void giveFormRoomAboveKeyboard(double lift);
  void takeFormRoomBack();

  void fillFromLoginRecord();
  void platformLogin(int platformType);
  void handlePlatformUser(int platformType, SocialResponseState state, const SocialUser* user, const std::string& error);
  // `tag`: the reply's ETag, the version of the record it carries.
  void handleOAuthReply(const Value& reply, const std::string& nickName,
                        const std::optional<std::string>& tag = std::nullopt);
};
