#pragma once
// What the account form screens (registration steps 1 and 2, password reset, mobile binding,
// the older reset screen) share: the edition's background, the 64-point top bar with its title
// and back button, the form fields, the code buttons and the voice-code line, the eye toggle,
// the keyboard lift and the code request.
//
// The view is a scroll view that does not scroll while the keyboard is down. While the keyboard
// is up, the part of the form under it can be scrolled up above it, so every control stays
// reachable on a small screen, whatever field is being edited.
#include <memory>
#include <string>
#include <vector>

#include "network/KpRequestOwner.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

class Kp_TextField;
class KpZ_Button;
class UIButton;
class UIImageView;
class UIGestureRecognizer;
class UIView;

class Kp_AccountFormController : public UIViewController, public UITextFieldDelegate {
 public:
  OBJECT_CLASS(Kp_AccountFormController)
  void loadView() override;
  void viewDidLoad() override;
  // Pops the screen (screens with another way back override it).
  virtual void doBack();
  // Ends editing in the view (hides the keyboard).
  void viewTapped(const std::shared_ptr<UIGestureRecognizer>& recognizer);

  // Keyboard lift: the view moves up by (field y + 70) - (view height - 216) when that is 1 or
  // more, or further where `keptAboveKeyboard` needs it ("ResizeForKeyboard", 0.5 s), changed so
  // that it cuts no field at the top (`liftCuttingNoField`), and back to y 0 when editing ends.
  void textFieldDidBeginEditing(UITextField& textField) override;
  void textFieldDidEndEditing(UITextField& textField) override;
  // The lift for a field at `fieldY` on a view `viewHeight` high (0 when it does not move).
  static int keyboardLift(double fieldY, double viewHeight);
  // `lift` changed so that no field of `fields` (window coordinates, the form at rest) is cut
  // across `visibleTop`, the top of what shows under the status bar: one the lift would cut goes
  // wholly off the top when `edited` still shows below it and the lift stays within `maxLift`,
  // else the lift stops where that field shows whole.
  static double liftCuttingNoField(double lift, std::vector<CGRect> fields, CGRect edited, double maxLift,
                                   double visibleTop = 20);
  // The frames of the text fields shown inside `root`, in window coordinates, as they are with
  // the form at rest (`lifted` the lift it has now).
  static std::vector<CGRect> textFieldsAtRest(const std::shared_ptr<UIView>& root, double lifted);
  // Toggles the field's secure entry and shows "eye" / "lighteye" on the button.
  static void toggleSecure(UITextField& field, UIButton& eye);

  // Requests a code for the tapped button's `registType` (GET "/SMS/Send"), then counts down.
  void sendVerifyClick(const std::shared_ptr<KpZ_Button>& button);

  std::shared_ptr<UIImageView> backImageview;

 protected:
  // The edition's background picture over the whole view, kept in `backImageview`.
  void addBackground();
  // The top bar: "nav" picture, the centred white title, the back button "14.png".
  void addTopBar(const std::string& title);
  // setupFrame:andPlaceholder: a form field (placeholder "  " + text, background "15") added
  // to the view, with this screen as its delegate.
  std::shared_ptr<Kp_TextField> setupFrame(CGRect frame, const std::string& placeholder);
  // The icon button inside the code field (`registType` the text-message type).
  std::shared_ptr<KpZ_Button> makeTextCodeButton(const std::string& registType);
  // The line "无法获得短信验证码？来试试" with the voice-code button, centred at `y`.
  std::shared_ptr<KpZ_Button> addVoiceLine(const std::string& registType, double y,
                                           std::shared_ptr<UIView>* container = nullptr);
  // The show-password button of a password field.
  std::shared_ptr<KpZ_Button> makeEyeButton();
  // A tap anywhere ends editing; controls keep their taps.
  void addTapToEndEditing();

  // The form's requests: their replies act only while the screen lives, in the session they began.
  KpRequestOwner requests_;

  // The code request's hooks: the mobile field, the check before sending (true: send), and
  // the voice-call code type of the screen.
  virtual std::shared_ptr<UITextField> mobileField() const = 0;
  virtual bool checkBeforeSendingCode() { return true; }
  virtual std::string voiceCodeType() const = 0;
  virtual std::string textCodeType() const = 0;
  // What is lifted above the keyboard together with the field being edited (the form's button)
  // where both then show, the field below the status bar; none by default.
  virtual std::shared_ptr<UIView> keptAboveKeyboard() const { return nullptr; }

 private:
  // Lets the form scroll by as much of it as the keyboard covers (nothing when it is down).
  void fitScrollingToKeyboard(bool keyboardUp);
};
