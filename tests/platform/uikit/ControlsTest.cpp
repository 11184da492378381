// Controls as the screens use them: per-state button content, typing into text fields through the
// first responder, switches and sliders driven by touches, and the storyboard registry.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UISlider.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UISwitch.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// Each test gets a 320 × 480 key window, so taps are routed through it and first-responder changes
// can take effect.
class ControlsTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
  }
  std::shared_ptr<UIWindow> window;
};

TEST_F(ControlsTest, ButtonShowsWhatItsStateHasAndFallsBackToNormal) {
  auto b = UIButton::buttonWithType(UIButtonType::Custom);
  // The images have different sizes, so the state checks can tell them apart.
  auto r1 = UIImage::emptyImage({10, 10}), r2 = UIImage::emptyImage({12, 12});
  b->setBackgroundImage(r1, UIControlStateNormal);
  b->setBackgroundImage(r2, UIControlStateSelected);
  b->setTitle("登录", UIControlStateNormal);
  struct Case {
    bool selected, enabled;
    std::shared_ptr<UIImage> background;
  };
  // The selected state shows its own image. The disabled state has none and falls back to the
  // normal image. The title, set only for normal, shows in every state.
  for (const auto& c : {Case{false, true, r1}, Case{true, true, r2}, Case{false, false, r1}}) {
    b->setSelected(c.selected);
    b->setEnabled(c.enabled);
    EXPECT_EQ(b->currentBackgroundImage(), c.background);
    EXPECT_EQ(b->currentTitle(), "登录");
    EXPECT_EQ(b->visibleText(), "登录");
  }
  // With the normal image cleared and no other state that has one, no background remains.
  // sizeToFit still gets a width from the title.
  b->setBackgroundImage(nullptr, UIControlStateNormal);
  b->setSelected(false);
  b->setEnabled(true);
  EXPECT_EQ(b->currentBackgroundImage(), nullptr);
  b->sizeToFit();
  EXPECT_GT(b->frame().size.width, 0);
}

TEST_F(ControlsTest, ASystemButtonTitleFollowsATintSetAfterIt) {
  auto holder = UIView::create(CGRectMake(0, 0, 100, 44));
  auto b = UIButton::buttonWithType(UIButtonType::System);
  b->setTitle("确定", UIControlStateNormal);
  holder->addSubview(b);
  // A system button's title starts in system blue and then follows a tint set on the button
  // afterwards.
  EXPECT_TRUE(b->titleLabel()->textColor()->isEqual(*UIColor::systemBlueColor()));
  b->setTintColor(UIColor::whiteColor());
  EXPECT_TRUE(b->titleLabel()->textColor()->isEqual(*UIColor::whiteColor()));
  // An inherited tint reaches the title too; the button's own stays.
  auto inherits = UIButton::buttonWithType(UIButtonType::System);
  inherits->setTitle("取消", UIControlStateNormal);
  holder->addSubview(inherits);
  // The tint set on the holder after both buttons were added reaches the button with no tint of
  // its own. The button with its own white tint keeps it.
  holder->setTintColor(UIColor::redColor());
  EXPECT_TRUE(inherits->titleLabel()->textColor()->isEqual(*UIColor::redColor()));
  EXPECT_TRUE(b->titleLabel()->textColor()->isEqual(*UIColor::whiteColor()));
}

class FieldDelegate : public UITextFieldDelegate {
 public:
  std::vector<std::string> log;
  void textFieldDidBeginEditing(UITextField&) override { log.push_back("begin"); }
  void textFieldDidEndEditing(UITextField& tf) override { log.push_back("end:" + tf.text()); }
  bool textField_shouldChangeCharactersInRange(UITextField& tf, NSRange, const std::string& s) override {
    // The check ignores the range and adds the whole current text to the replacement. For example,
    // a 13-digit paste into an empty field is refused outright, and deleting one character from 11
    // gives 11 + 0 = 11, which is allowed.
    return utf16Length(tf.text()) + utf16Length(s) <= 11;  // a phone number field
  }
};

TEST_F(ControlsTest, TappedTextFieldTakesTypingUntilEditingEnds) {
  auto screen = UIView::create(window->bounds());
  window->addSubview(screen);
  auto field = UITextField::create(CGRectMake(20, 100, 200, 40));
  auto other = UITextField::create(CGRectMake(20, 200, 200, 40));
  screen->addSubview(field);
  screen->addSubview(other);
  auto d = std::make_shared<FieldDelegate>();
  field->delegate = d;
  int began = 0, changed = 0;
  field->addAction([&](auto&) { ++began; }, UIControlEventEditingDidBegin);
  field->addAction([&](auto&) { ++changed; }, UIControlEventEditingChanged);

  window->tap({100, 120});
  ASSERT_TRUE(field->isFirstResponder());
  // The 13-character insert is refused. Of the 14 single characters that follow, only the first 11
  // are accepted, and EditingChanged fires only for those, giving changed = 11.
  UIResponder::currentFirstResponder()->insertText("1380000000099");
  for (char c : std::string("13800000000999")) UIResponder::currentFirstResponder()->insertText(std::string(1, c));
  EXPECT_EQ(field->text(), "13800000000");
  EXPECT_EQ(changed, 11);
  field->deleteBackward();
  EXPECT_EQ(field->text(), "1380000000");

  // The delegate hears the end of editing with the text as it stood then. EditingDidBegin does not
  // fire again for the first field.
  window->tap({100, 220});  // the other field takes over; the first ends editing
  EXPECT_TRUE(other->isFirstResponder());
  EXPECT_EQ(d->log, (std::vector<std::string>{"begin", "end:1380000000"}));
  EXPECT_EQ(began, 1);
  // Ending editing on the screen resigns the other field, leaving no first responder.
  EXPECT_TRUE(screen->endEditing(true));
  EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);

  field->setSecureTextEntry(true);
  // The secure display shows one bullet per character of the 10-character text.
  EXPECT_EQ(field->displayedText(), "••••••••••");
  // With interaction disabled, a tap on the field does not make it first responder.
  field->setUserInteractionEnabled(false);  // read-only
  window->tap({100, 120});
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ControlsTest, SideViewsFollowTheirModeAndStayHiddenWhenTheScreenHidesThem) {
  auto field = UITextField::create(CGRectMake(20, 100, 280, 40));
  window->addSubview(field);
  auto icon = UIButton::create(CGRectMake(0, 0, 30, 40));
  auto scan = UIButton::create(CGRectMake(0, 0, 40, 40));
  field->setLeftView(icon);
  field->setRightView(scan);
  field->leftViewMode = UITextFieldViewMode::Always;
  field->rightViewMode = UITextFieldViewMode::Always;
  icon->setHidden(true);
  scan->setHidden(true);
  // Layout (and the tap's own layout pass) leaves them as the screen set them.
  window->layoutTree();
  EXPECT_TRUE(icon->isHidden());
  EXPECT_TRUE(scan->isHidden());
  // The side views are hidden, so taps at their spots reach the field. The layout pass run by the
  // tap does not unhide them.
  EXPECT_EQ(window->tap({35, 120}), field);
  EXPECT_EQ(window->tap({280, 120}), field);
  EXPECT_TRUE(icon->isHidden());
  EXPECT_TRUE(scan->isHidden());
  field->resignFirstResponder();

  // Shown ones take their taps while their mode says so.
  icon->setHidden(false);
  scan->setHidden(false);
  field->rightViewMode = UITextFieldViewMode::WhileEditing;
  // setNeedsLayout makes the next tap's layout pass apply the changed right-view mode.
  field->setNeedsLayout();
  EXPECT_EQ(window->tap({35, 120}), icon);
  // While the field is not editing, the right view is not shown, so the tap lands on the field and
  // starts editing. The next tap at the same spot reaches the scan button.
  EXPECT_EQ(window->tap({280, 120}), field);  // not editing: no right view yet; the tap starts editing
  ASSERT_TRUE(field->isEditing());
  EXPECT_EQ(window->tap({280, 120}), scan);
  field->resignFirstResponder();
  EXPECT_EQ(window->tap({280, 120}), field);
  // After editing ends, the right view stops taking taps again, yet its own hidden flag stays
  // false.
  EXPECT_FALSE(scan->isHidden());
}

class ViewDelegate : public UITextViewDelegate {
 public:
  int changes = 0;
  void textViewDidChange(UITextView&) override { ++changes; }
};

TEST_F(ControlsTest, TextViewReportsEachChange) {
  auto tv = UITextView::create(CGRectMake(0, 0, 200, 100));
  window->addSubview(tv);
  auto d = std::make_shared<ViewDelegate>();
  tv->delegate = d;
  window->tap({50, 50});
  ASSERT_TRUE(tv->isFirstResponder());
  // One insert, one insert and one delete give three changes. The delete removes the whole emoji,
  // which is two UTF-16 units, and leaves the first character.
  tv->insertText("好");
  tv->insertText("😀");
  tv->deleteBackward();
  EXPECT_EQ(tv->text(), "好");
  EXPECT_EQ(d->changes, 3);
}

TEST_F(ControlsTest, SwitchFlipsOnTapAndSliderFollowsTheFingerUnderARotation) {
  auto sw = UISwitch::create(CGRectMake(10, 10, 100, 100));
  // The switch ignores the 100 × 100 it was given and takes a 51 × 31 frame.
  EXPECT_EQ(sw->frame().size, CGSizeMake(51, 31));
  window->addSubview(sw);
  int switched = 0;
  sw->addAction([&](auto&) { ++switched; }, UIControlEventValueChanged);
  // (30, 20) lies inside the switch's frame, which spans 10 to 61 across and 10 to 41 down.
  window->tap({30, 20});
  EXPECT_TRUE(sw->isOn());
  EXPECT_EQ(switched, 1);

  // A slider turned a quarter turn: moving the finger down the screen moves it along its track.
  auto holder = UIView::create(CGRectMake(100, 100, 200, 40));
  // The quarter turn about the centre (200, 120) makes the holder span y 20 to 220 on screen, with
  // its local x axis running down the screen. A finger moving from y 30 to y 210 therefore runs
  // nearly the full track, so the value passes 0.9.
  holder->setTransform(CGAffineTransformMakeRotation(M_PI / 2));  // now 40 wide, 200 tall, centre (200, 120)
  window->addSubview(holder);
  auto slider = UISlider::create(CGRectMake(0, 0, 200, 40));
  holder->addSubview(slider);
  std::vector<std::string> events;
  slider->addAction([&](auto&) { events.push_back("value"); }, UIControlEventValueChanged);
  slider->addAction([&](auto&) { events.push_back("up"); }, UIControlEventTouchUpInside);
  window->sendTouch(UITouchPhase::Began, {200, 30});
  window->sendTouch(UITouchPhase::Moved, {200, 210});
  window->sendTouch(UITouchPhase::Ended, {200, 210});
  EXPECT_GT(slider->value(), 0.9f);
  EXPECT_EQ(events.back(), "up");
  EXPECT_GE(events.size(), 3u);
  // The value is clamped to the slider's maximum of 1.
  slider->setValue(5);
  EXPECT_EQ(slider->value(), 1.0f);
}

TEST_F(ControlsTest, StoryboardScenesAreBuiltByIdentifier) {
  // The factory is registered under the board name and the scene identifier, and it runs on each
  // instantiation, so every call gives a new controller.
  UIStoryboard::registerScene("MyClass", "KpMemberPage", [] {
    auto vc = UIViewController::create();
    vc->setTitle("member");
    return vc;
  });
  auto board = UIStoryboard::storyboardWithName("MyClass");
  ASSERT_NE(board, nullptr);
  auto a = board->instantiateViewControllerWithIdentifier("KpMemberPage");
  auto b = board->instantiateViewControllerWithIdentifier("KpMemberPage");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);  // a new controller each time
  EXPECT_EQ(a->title(), "member");
  // An unknown identifier or an unknown board yields nullptr.
  EXPECT_EQ(board->instantiateViewControllerWithIdentifier("Nope"), nullptr);
  EXPECT_EQ(UIStoryboard::storyboardWithName("NoSuchBoard"), nullptr);
}

}  // namespace
