/*
 * A base for account forms. The view is a screen-sized scroll view, and subclasses build on it
 * with addBackground, addTopBar, setupFrame and the code and eye buttons. When a field starts
 * editing, the whole view is shifted up by a lift. keyboardLift gives the first guess,
 * keptAboveKeyboard may raise it, and liftCuttingNoField then adjusts it so no field is left half
 * cut off at the top. The keyboard notifications set scroll insets so the parts hidden by the lift
 * and by the keyboard can still be reached, and ending editing moves the view back.
 * sendVerifyClick asks "/SMS/Send" for a code and starts the button's countdown.
 */
#include "accounts/Kp_AccountFormController.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "accounts/Kp_TextField.h"
#include "accounts/UIButton_CountDown.h"
#include "classify/KpKeyboardScroller.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSNotificationCenter.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "buttons/KpZ_Button.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITapGestureRecognizer.h"

void Kp_AccountFormController::loadView() {
  auto scroll = UIScrollView::create(UIScreen::mainScreen().bounds());
  scroll->bounces = false;
  scroll->showsHorizontalScrollIndicator = false;
  // Content exactly the view's size: nothing scrolls until fitScrollingToKeyboard adds insets.
  scroll->setContentSize(scroll->bounds().size);
  setView(scroll);
}

void Kp_AccountFormController::viewDidLoad() {
  UIViewController::viewDidLoad();
  std::weak_ptr<Kp_AccountFormController> weak = self();
  auto& center = NSNotificationCenter::defaultCenter();
  // The controller itself, held weakly, is the observer key, and the handlers reach it only while
  // it lives.
  const std::weak_ptr<const void> observer = weak.lock();
  // Insets are computed after the keyboard shows and cleared before it hides.
  center.addObserver(observer, UIKeyboardDidShowNotification, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->fitScrollingToKeyboard(true);
  });
  center.addObserver(observer, UIKeyboardWillHideNotification, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->fitScrollingToKeyboard(false);
  });
}

void Kp_AccountFormController::fitScrollingToKeyboard(bool keyboardUp) {
  auto scroll = std::dynamic_pointer_cast<UIScrollView>(view());
  if (!scroll) return;
  // While the keyboard is up the form may be scrolled down by what the lift took off the top
  // of the window and up by what the keyboard covers at the bottom.
  UIEdgeInsets insets = UIEdgeInsetsZero;
  if (keyboardUp && scroll->window()) {
    // The view's bounds in window coordinates: a lift of 100 puts origin.y at -100, which gives a
    // top inset of 100.
    const CGRect onWindow = scroll->convertRectToView(scroll->bounds(), nullptr);
    insets.top = std::max(0.0, -onWindow.origin.y);
    // Example: a 667-high view lifted 100 ends at 567 in the window. With the keyboard top at 451,
    // the bottom inset is 567 - 451 = 116.
    insets.bottom = std::max(0.0, CGRectGetMaxY(onWindow) - UIKeyboard::shared()->frameInWindow().origin.y);
  }
  // Resets the content to the current bounds size, so the insets alone decide how far the form
  // scrolls.
  scroll->setContentSize(scroll->bounds().size);
  scroll->setContentInset(insets);
  // Clamps the current offset into the new range. In the example above that range is -100 to 667 +
  // 116 - 667 = 116. When keyboardUp is false both insets are 0 and the offset goes back to 0.
  const double lowest = -insets.top;
  const double highest = std::max(lowest, scroll->contentSize().height + insets.bottom - scroll->height());
  scroll->setContentOffset(CGPointMake(0, std::clamp(scroll->contentOffset().y, lowest, highest)));
}

void Kp_AccountFormController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void Kp_AccountFormController::viewTapped(const std::shared_ptr<UIGestureRecognizer>&) { view()->endEditing(true); }

// Assumes a 216-point keyboard and 70 points below the field's top. Example: a field at y 500 in a
// 667-high view gives (500 + 70) - (667 - 216) = 119. A field high enough gives 0, never a
// negative lift.
int Kp_AccountFormController::keyboardLift(double fieldY, double viewHeight) {
  const int offset = static_cast<int>((fieldY + 70) - (viewHeight - 216));
  return offset >= 1 ? offset : 0;
}

// Walks the fields top to bottom. When a field is cut at the top, the lift rises to its bottom,
// pushing it wholly off, if the edited field still clears visibleTop and the lift stays within
// maxLift. Otherwise the lift drops so that field's top sits at visibleTop. Example with
// visibleTop 0: a field at 50-90, lift 70, edited field at 400, maxLift 300 gives a lift of 90.
double Kp_AccountFormController::liftCuttingNoField(double lift, std::vector<CGRect> fields, CGRect edited,
                                                    double maxLift, double visibleTop) {
  std::sort(fields.begin(), fields.end(), [](CGRect a, CGRect b) { return a.origin.y < b.origin.y; });
  for (const CGRect& field : fields) {
    // Cut means the field's top is above visibleTop after the lift while its bottom is still more
    // than half a point below the top edge.
    const bool cut = CGRectGetMinY(field) - lift < visibleTop - 0.5 && CGRectGetMaxY(field) - lift > 0.5;
    if (!cut) continue;
    // Never true of the edited field itself, which therefore never leaves.
    const bool editedStays = CGRectGetMinY(edited) - CGRectGetMaxY(field) >= visibleTop - 0.5;
    // Lifted further, the form's bottom would come off the keyboard and show the window under it.
    if (!editedStays || CGRectGetMaxY(field) > maxLift + 0.5) return std::max(0.0, CGRectGetMinY(field) - visibleTop);
    lift = CGRectGetMaxY(field);
  }
  return lift;
}

// Frames of every visible text field under root, in window coordinates, moved back by the current
// lift. A hidden view hides everything under it from the walk.
std::vector<CGRect> Kp_AccountFormController::textFieldsAtRest(const std::shared_ptr<UIView>& root, double lifted) {
  std::vector<CGRect> out;
  std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
    if (v->isHidden()) return;
    if (std::dynamic_pointer_cast<UITextField>(v))
      out.push_back(CGRectOffset(v->convertRectToView(v->bounds(), nullptr), 0, -lifted));
    for (const auto& sub : v->subviews()) walk(sub);
  };
  walk(root);
  return out;
}

void Kp_AccountFormController::textFieldDidBeginEditing(UITextField& textField) {
  auto v = view();
  // The first guess uses the field's frame in its own superview and the fixed keyboard height.
  int offset = keyboardLift(textField.frame().origin.y, v->height());
  if (auto kept = keptAboveKeyboard(); kept && v->window()) {
    // v->y() is minus the current lift, so offsetting by -lifted gives the frames as they would
    // sit unlifted.
    const double lifted = v->y();
    auto atRest = [&](UIView& w) { return CGRectOffset(w.convertRectToView(w.bounds(), nullptr), 0, -lifted); };
    const CGRect field = atRest(textField), keep = atRest(*kept);
    const double keyboardTop = UIKeyboard::shared()->frameInWindow().origin.y;
    // Only a lift that shows both whole is worth it; on a short screen the form scrolls instead.
    const double more = KpKeyboardScroller::scrollNeeded(field, keep, 20, keyboardTop, 0);
    if (CGRectGetMaxY(keep) - more <= keyboardTop) offset = std::max(offset, static_cast<int>(std::ceil(more)));
  }
  if (v->window()) {
    const double lifted = v->y();
    const CGRect edited = CGRectOffset(textField.convertRectToView(textField.bounds(), nullptr), 0, -lifted);
    // How far the view can rise before its bottom passes the keyboard's top: 667 - 451 = 216 for
    // the example screen.
    const double maxLift = v->height() - UIKeyboard::shared()->frameInWindow().origin.y;
    offset = static_cast<int>(std::ceil(liftCuttingNoField(offset, textFieldsAtRest(v, lifted), edited, maxLift)));
  }
  UIView::beginAnimations("ResizeForKeyboard");
  UIView::setAnimationDuration(0.5);
  // With a lift below 1 the frame is left as it is.
  if (offset >= 1) v->setFrame(CGRectMake(0, -offset, v->width(), v->height()));
  UIView::commitAnimations();
  // Another field while the keyboard stays up: the lift may have changed.
  fitScrollingToKeyboard(UIKeyboard::shared()->isVisible());
}

void Kp_AccountFormController::textFieldDidEndEditing(UITextField&) {
  auto v = view();
  UIView::beginAnimations("");
  UIView::setAnimationDuration(0.5);
  // Always back to origin zero, animated over half a second.
  v->setFrame(CGRectMake(0, 0, v->width(), v->height()));
  UIView::commitAnimations();
}

void Kp_AccountFormController::addTapToEndEditing() {
  auto tap = UITapGestureRecognizer::initWithTarget(self(),
                                                    &Kp_AccountFormController::viewTapped);
  view()->addGestureRecognizer(tap);
}

void Kp_AccountFormController::addBackground() {
  auto v = view();
  backImageview = UIImageView::create(v->bounds());
  backImageview->setUserInteractionEnabled(true);
  // The background image depends on the edition KpNetwork reports.
  backImageview->setImage(UIImage::imageNamed(KpNetwork::isPrimarySchoolEdition() ? "forgert" : "ic_selectversion_bg"));
  v->addSubview(backImageview);
}

void Kp_AccountFormController::addTopBar(const std::string& title) {
  const double w = UIScreen::mainScreen().bounds().size.width;
  auto bar = UIView::create(CGRectMake(0, 0, w, 64));
  bar->addSubview(UIImageView::withImage(UIImage::imageNamed("nav")));
  // The bar sits at origin zero, so its frame also serves as the image's frame inside it.
  bar->subviews().back()->setFrame(bar->frame());
  auto label = UILabel::create(CGRectMake(0, 24, w, 30));
  label->setText(title);
  label->setTextAlignment(NSTextAlignment::Center);
  label->setTextColor(UIColor::whiteColor());
  bar->addSubview(label);
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(20, 24, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &Kp_AccountFormController::doBack, UIControlEventTouchUpInside);
  bar->addSubview(back);
  view()->addSubview(bar);
}

std::shared_ptr<Kp_TextField> Kp_AccountFormController::setupFrame(CGRect frame, const std::string& placeholder) {
  auto field = Kp_TextField::initWithFrame(frame);
  // The field gets a delegate only if the controller is a UITextFieldDelegate. Otherwise the
  // dynamic cast leaves it null.
  field->delegate = std::dynamic_pointer_cast<UITextFieldDelegate>(shared_from_this());
  // Two leading spaces indent the placeholder inside the background image.
  field->setPlaceholder("  " + placeholder);
  field->background = UIImage::imageNamed("15");
  view()->addSubview(field);
  return field;
}

// registType tells sendVerifyClick which kind of code to ask for. The 40 x 30 button at origin
// zero is left for the caller to place.
std::shared_ptr<KpZ_Button> Kp_AccountFormController::makeTextCodeButton(const std::string& registType) {
  auto button = KpZ_Button::create(CGRectMake(0, 0, 40, 30));
  button->registType = registType;
  button->setBackgroundColor(UIColor::clearColor());
  button->setBackgroundImage(UIImage::imageNamed("feiji2"), UIControlStateNormal);
  button->setContentMode(UIViewContentMode::Center);
  button->accessibilityLabel = "获取短信验证码";
  button->addTarget(self(), &Kp_AccountFormController::sendVerifyClick,
                    UIControlEventTouchUpInside);
  return button;
}

std::shared_ptr<KpZ_Button> Kp_AccountFormController::addVoiceLine(const std::string& registType, double y,
                                                                   std::shared_ptr<UIView>* containerOut) {
  auto v = view();
  auto label = UILabel::create();
  label->setText("无法获得短信验证码？来试试");
  label->setFont(UIFont::systemFontOfSize(14));
  label->sizeToFit();
  label->setFrame(CGRectMake(0, 0, label->width(), label->height()));
  // The button starts 3 points right of the label, and its vertical centre is aligned with the
  // label's.
  auto button = KpZ_Button::create(CGRectMake(label->x() + label->width() + 3, 0, 105, 35));
  button->setCenterY(label->centerY());
  button->registType = registType;
  button->setTitle("获取语音验证码", UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  button->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateNormal);
  button->setBackgroundColor(UIColor::clearColor());
  button->addTarget(self(), &Kp_AccountFormController::sendVerifyClick,
                    UIControlEventTouchUpInside);
  // The container just fits the label, the gap and the button, and is then centred horizontally at
  // the given y. It is also handed back through containerOut when one is given.
  auto container = UIView::create(CGRectMake(20, y, label->width() + button->width() + 3, 35));
  container->setBackgroundColor(UIColor::clearColor());
  container->addSubview(label);
  container->addSubview(button);
  container->setCenterX(v->centerX());
  v->addSubview(container);
  if (containerOut) *containerOut = container;
  return button;
}

std::shared_ptr<KpZ_Button> Kp_AccountFormController::makeEyeButton() {
  auto eye = KpZ_Button::create(CGRectMake(0, 0, 40, 20));
  eye->registType = "1";
  eye->setBackgroundColor(UIColor::clearColor());
  eye->setImage(UIImage::imageNamed("eye"), UIControlStateNormal);
  eye->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  eye->setContentMode(UIViewContentMode::Center);
  eye->accessibilityLabel = "显示密码";
  return eye;
}

void Kp_AccountFormController::toggleSecure(UITextField& field, UIButton& eye) {
  // The text is saved, replaced by a space and set back, so the field ends with the same text in
  // the new entry mode.
  field.setSecureTextEntry(!field.isSecureTextEntry());
  const std::string text = field.text();
  field.setText(" ");
  field.setText(text);
  // "eye" shows while the text is hidden, "lighteye" while it is shown.
  eye.setImage(UIImage::imageNamed(field.isSecureTextEntry() ? "eye" : "lighteye"), UIControlStateNormal);
}

void Kp_AccountFormController::sendVerifyClick(const std::shared_ptr<KpZ_Button>& button) {
  // No button, or a failed checkBeforeSendingCode, sends nothing.
  if (!button || !checkBeforeSendingCode()) return;
  // The code kind comes from the tapped button's registType and the number from mobileField.
  const Value fields{{"Mobile", mobileField()->text()}, {"Type", button->registType}, {"bType", "SMSVoice"}};
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  std::weak_ptr<UIView> weakView = v;
  // Both code types are read now, so the reply can choose the countdown without touching the
  // controller.
  const std::string voiceType = voiceCodeType();
  const std::string textType = textCodeType();
  auto ticket = requests_.start("code");
  KpNetwork::GETWithURL(
      "/SMS/Send", fields,
      ticket.guard([weakView, button, voiceType, textType](const Value& reply) {
        // The spinner goes away whether or not the reply passes KpReply::check.
        if (auto view = weakView.lock()) ProgressHUD::hideAllHUDsForView(view, true);
        if (!KpReply::check(reply)) return;
        ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
        // A voice request starts a 60-second countdown titled with "重新获取", and a text request
        // starts one without it. Any other type starts none.
        if (button->registType == voiceType) {
          UIButton_CountDown::startWithTime(button, 60, "重新获取", "s", nullptr, nullptr);
        } else if (button->registType == textType) {
          UIButton_CountDown::startWithTime(button, 60, "", "s", nullptr, nullptr);
        }
      }),
      ticket.guard([weakView](const Value&, const std::string&) {
        // On failure only the spinner is removed, and no message is shown here.
        if (auto view = weakView.lock()) ProgressHUD::hideAllHUDsForView(view, true);
      }));
}
