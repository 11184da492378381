// The on-screen keyboard following the first responder: notifications with the 216-point frame,
// the slide on the clock, keys by type, typing by key.
#include <gtest/gtest.h>

#include "WidgetTest.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

namespace {

class KeyboardTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    for (const auto& name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                             UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}) {
      tokens.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [this](const NSNotification& n) {
        names.push_back(n.name);
        infos.push_back(n.userInfo);
      }));
    }
  }
  // The keyboard follows a change of first responder on the next turn of the main queue.
  void settle() { NSRunLoop::main().runUntilIdle(); }
  std::shared_ptr<UITextField> field(CGRect frame, UIKeyboardType type) {
    auto f = UITextField::create(frame);
    f->keyboardType = type;
    root->view()->addSubview(f);
    return f;
  }
  void tapKey(const std::string& title) {
    auto keyboard = UIKeyboard::shared();
    for (const auto& key : keyboard->keys()) {
      if (key.title != title) continue;
      CGRect r = keyboard->convertRectToView(key.frame, nullptr);
      window->tap({CGRectGetMidX(r), CGRectGetMidY(r)});
      return;
    }
    ADD_FAILURE() << "no key " << title;
  }

  std::vector<std::shared_ptr<void>> tokens;
  std::vector<std::string> names;
  std::vector<Value> infos;
};

const std::string kWillShow = UIKeyboardWillShowNotification, kDidShow = UIKeyboardDidShowNotification,
                  kWillHide = UIKeyboardWillHideNotification, kDidHide = UIKeyboardDidHideNotification;

}  // namespace

TEST_F(KeyboardTest, ShowsWithThe216PointFrameTypesAndHides) {
  auto phone = field({20, 300, 335, 45}, UIKeyboardType::NumberPad);
  tapCentre(phone);
  ASSERT_TRUE(phone->isFirstResponder());
  settle();
  auto keyboard = UIKeyboard::shared();
  ASSERT_EQ(names, std::vector<std::string>{kWillShow});
  CGRect shown{{0, 667 - 216}, {375, 216}};
  EXPECT_EQ(UIKeyboard::frameFromUserInfo(infos[0], UIKeyboardFrameEndUserInfoKey), shown);
  EXPECT_EQ(UIKeyboard::frameFromUserInfo(infos[0], UIKeyboardFrameBeginUserInfoKey), CGRectOffset(shown, 0, 216));
  EXPECT_DOUBLE_EQ(floatValue(infos[0][UIKeyboardAnimationDurationUserInfoKey]), 0.25);
  EXPECT_TRUE(keyboard->isVisible());
  EXPECT_EQ(keyboard->window(), window);
  EXPECT_EQ(keyboard->convertRectToView(keyboard->bounds(), nullptr), shown);
  EXPECT_EQ(keyboard->keyTitles(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
                                                             UIKeyboard::kDeleteKey}));
  // did-show waits for the slide.
  advance(0.2);
  EXPECT_EQ(names.size(), 1u);
  advance(0.05);
  EXPECT_EQ(names, (std::vector<std::string>{kWillShow, kDidShow}));

  // Keys type into the field: by a real tap and by title.
  tapKey("1");
  tapKey("3");
  EXPECT_TRUE(keyboard->pressKey("5"));
  EXPECT_FALSE(keyboard->pressKey("q"));
  tapKey(UIKeyboard::kDeleteKey);
  EXPECT_EQ(phone->text(), "13");

  root->view()->endEditing(true);
  settle();
  EXPECT_FALSE(keyboard->isVisible());
  EXPECT_FALSE(keyboard->window());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], kWillHide);
  EXPECT_EQ(UIKeyboard::frameFromUserInfo(infos[2], UIKeyboardFrameBeginUserInfoKey), shown);
  EXPECT_EQ(UIKeyboard::frameFromUserInfo(infos[2], UIKeyboardFrameEndUserInfoKey), CGRectOffset(shown, 0, 216));
  EXPECT_FALSE(keyboard->pressKey("1"));
  advance(0.25);
  EXPECT_EQ(names, (std::vector<std::string>{kWillShow, kDidShow, kWillHide, kDidHide}));
}

TEST_F(KeyboardTest, FollowsTheFirstResponderAcrossFieldsAndTypes) {
  auto phone = field({20, 100, 335, 45}, UIKeyboardType::NumberPad);
  auto name = field({20, 160, 335, 45}, UIKeyboardType::Default);
  auto notes = UITextView::create(CGRectMake(20, 220, 335, 100));
  root->view()->addSubview(notes);
  auto keyboard = UIKeyboard::shared();

  tapCentre(phone);
  settle();
  tapCentre(name);
  settle();
  // Moving between fields shows it again (new type), without hiding in between.
  EXPECT_EQ(names, (std::vector<std::string>{kWillShow, kWillShow}));
  EXPECT_EQ(UIKeyboard::frameFromUserInfo(infos[1], UIKeyboardFrameBeginUserInfoKey),
            UIKeyboard::frameFromUserInfo(infos[1], UIKeyboardFrameEndUserInfoKey));
  EXPECT_EQ(keyboard->keyboardType(), UIKeyboardType::Default);
  tapKey("h");
  tapKey("i");
  tapKey(UIKeyboard::kSpaceKey);
  EXPECT_EQ(name->text(), "hi ");
  EXPECT_EQ(phone->text(), "");

  // A text view gets the letters too, with will-show again for the new responder.
  EXPECT_TRUE(notes->becomeFirstResponder());
  settle();
  EXPECT_EQ(names.size(), 3u);
  tapKey("o");
  tapKey(UIKeyboard::kReturnKey);
  EXPECT_EQ(notes->text(), "o\n");

  // Hidden before the slide ends: no did-show afterwards.
  notes->resignFirstResponder();
  settle();
  advance(1);
  EXPECT_EQ(names, (std::vector<std::string>{kWillShow, kWillShow, kWillShow, kWillHide, kDidHide}));
  // Nothing to edit: calls change nothing.
  settle();
  EXPECT_EQ(names.size(), 5u);
}
