// The on-screen keyboard following the first responder: notifications with the 216-point frame,
// the slide on the clock, keys by type, typing by key; the hardware keyboard's Tab, Escape and
// digit pads.
#include <gtest/gtest.h>

#include <cctype>

#include "Pixels.h"
#include "WidgetTest.h"
#include "automation/UIDriver.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "progresshud/ProgressHUD.h"
#include "render/ViewRenderer.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIHardwareKeyboard.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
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

namespace {

class Refuses : public UITextFieldDelegate {
 public:
  bool textFieldShouldBeginEditing(UITextField&) override { return false; }
};

}  // namespace

TEST_F(KeyboardTest, TabMovesThroughTheScreensFieldsInReadingOrder) {
  // Added out of reading order; hidden, disabled, off-screen and refusing fields are passed by.
  auto below = field({20, 300, 335, 40}, UIKeyboardType::Default);
  auto right = field({200, 100, 150, 40}, UIKeyboardType::Default);
  auto left = field({20, 102, 150, 40}, UIKeyboardType::Default);
  field({20, 200, 335, 40}, UIKeyboardType::Default)->setHidden(true);
  field({20, 250, 335, 40}, UIKeyboardType::Default)->setEnabled(false);
  field({20, 900, 335, 40}, UIKeyboardType::Default);
  auto refusing = field({20, 400, 335, 40}, UIKeyboardType::Default);
  auto refuses = std::make_shared<Refuses>();
  refusing->delegate = refuses;

  UIDriver driver(window);
  EXPECT_FALSE(driver.pressKey(UIHardwareKey::Tab));  // nothing being edited
  tapCentre(left);
  ASSERT_TRUE(left->isFirstResponder());
  EXPECT_TRUE(driver.pressKey(UIHardwareKey::Tab));
  EXPECT_TRUE(right->isFirstResponder());
  EXPECT_TRUE(driver.type("b"));
  EXPECT_EQ(right->text(), "b");
  EXPECT_EQ(left->text(), "");
  driver.pressKey(UIHardwareKey::Tab);
  EXPECT_TRUE(below->isFirstResponder());
  driver.pressKey(UIHardwareKey::Tab);  // round to the first
  EXPECT_TRUE(left->isFirstResponder());
  driver.pressKey(UIHardwareKey::ShiftTab);
  EXPECT_TRUE(below->isFirstResponder());
  driver.pressKey(UIHardwareKey::ShiftTab);
  EXPECT_TRUE(right->isFirstResponder());
  // The keyboard stays up and follows; Escape puts it away.
  settle();
  EXPECT_TRUE(UIKeyboard::shared()->isVisible());
  EXPECT_TRUE(driver.pressKey(UIHardwareKey::Escape));
  settle();
  EXPECT_FALSE(right->isFirstResponder());
  EXPECT_FALSE(UIKeyboard::shared()->isVisible());
}

TEST_F(KeyboardTest, DigitPadsKeepOnlyWhatTheirPadTypes) {
  struct Row {
    UIKeyboardType type;
    const char* typed;
    const char* kept;
  };
  const Row rows[] = {
      {UIKeyboardType::NumberPad, "a1b2中3 ", "123"},
      {UIKeyboardType::NumberPad, "abc", ""},
      {UIKeyboardType::PhonePad, "+86 138*#x", "+86138*#"},
      {UIKeyboardType::DecimalPad, "3.5kg", "3.5"},
      {UIKeyboardType::Default, "a1 中", "a1 中"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    auto f = field({20, 100, 335, 40}, row.type);
    ASSERT_TRUE(f->becomeFirstResponder());
    EXPECT_EQ(UIHardwareKeyboard::typeText(row.typed), *row.kept != '\0');
    EXPECT_EQ(f->text(), row.kept);
    f->removeFromSuperview();
  }
}

TEST_F(KeyboardTest, LettersStandOnOneBaseline) {
  auto name = field({20, 100, 335, 45}, UIKeyboardType::Default);
  tapCentre(name);
  settle();
  auto keyboard = UIKeyboard::shared();
  ASSERT_TRUE(keyboard->isVisible());
  // At scale 2 a letter centred by its own ink would stand a few pixels off its neighbours: the
  // foot of a letter without a descender is the baseline, the top of a short one is the x-height.
  const double scale = 2;
  Picture shot(ViewRenderer::renderToSurface(window, scale));
  std::vector<std::pair<std::string, int>> feet, tops;
  for (const auto& key : keyboard->keys()) {
    if (key.title.size() != 1 || !std::isalpha(static_cast<unsigned char>(key.title[0]))) continue;
    CGRect r = keyboard->convertRectToView(key.frame, nullptr);
    int top = static_cast<int>(r.origin.y * scale);
    auto ink = shot.ink(static_cast<int>(r.origin.x * scale) + 2, top + 2, static_cast<int>(r.size.width * scale) - 4,
                        static_cast<int>(r.size.height * scale) - 4, {255, 255, 255}, 120);
    ASSERT_GT(ink.count, 10) << key.title;
    char c = key.title[0];
    if (std::string("gjpqy").find(c) == std::string::npos) feet.emplace_back(key.title, ink.maxY - top);
    if (std::string("acemnopqrsuvwxyz").find(c) != std::string::npos) tops.emplace_back(key.title, ink.minY - top);
  }
  for (const auto* set : {&feet, &tops}) {
    auto [low, high] = std::minmax_element(set->begin(), set->end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(high->second - low->second, 1) << low->first << " at " << low->second << ", " << high->first << " at " << high->second;
  }
}

TEST_F(KeyboardTest, AToastStandsAboveTheKeyboardWhileItIsUp) {
  // The small phone: a toast with its picture and two lines' worth of height would reach under
  // the keyboard if it stood in the middle of the screen.
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  auto small = UIWindow::create();
  small->setBackgroundColor(UIColor::blueColor());
  small->makeKeyAndVisible();
  auto phone = UITextField::create(CGRectMake(20, 80, 280, 40));
  small->addSubview(phone);
  auto keyboard = UIKeyboard::shared();
  auto toast = [&] {
    auto hud = ProgressHUD::showHUDAddedTo(small, true);
    hud->setMode(ProgressHUDMode::CustomView);
    hud->setCustomView(UIImageView::withImage(UIImage::imageWithColor(UIColor::redColor(), {37, 37})));
    hud->setDetailsLabelFont(UIFont::systemFontOfSize(15));
    hud->setDetailsLabelText("请输入正确的手机号");
    return hud;
  };
  // The box, with its text inside it.
  auto boxOf = [&](const std::shared_ptr<ProgressHUD>& hud) {
    small->layoutIfNeeded();
    CGRect box = hud->convertRectToView(hud->boxRect(), small);
    auto words = hud->detailsLabel();
    EXPECT_TRUE(CGRectContainsRect(box, words->convertRectToView(words->bounds(), small)));
    return box;
  };
  const Rgb panel{0, 0, 51};  // 80% black over the blue

  // Shown while the keyboard is up: above it, wholly seen, and as near the middle as it can be.
  ASSERT_TRUE(phone->becomeFirstResponder());
  settle();
  ASSERT_TRUE(keyboard->isVisible());
  double keysTop = keyboard->frameInWindow().origin.y;
  auto first = toast();
  CGRect box = boxOf(first);
  EXPECT_LE(CGRectGetMaxY(box), keysTop);
  EXPECT_NEAR(CGRectGetMidY(box), keysTop / 2, 1);
  // In the picture: the box's margin under its text is the panel's dark over the blue, and the
  // text is drawn above it.
  Picture shot(ViewRenderer::renderToSurface(small, 1));
  int covered = 0;
  for (int y = static_cast<int>(CGRectGetMaxY(box)) - 16; y < CGRectGetMaxY(box) - 2; ++y)
    for (int x = static_cast<int>(box.origin.x) + 12; x < CGRectGetMaxX(box) - 12; ++x) covered += !shot.at(x, y).near(panel, 6);
  EXPECT_EQ(covered, 0);
  CGRect words = first->detailsLabel()->convertRectToView(first->detailsLabel()->bounds(), small);
  EXPECT_GT(shot.ink(static_cast<int>(words.origin.x), static_cast<int>(words.origin.y), static_cast<int>(words.size.width),
                     static_cast<int>(words.size.height), panel).count, 40);
  first->hide(false);

  // One shown before the keyboard came moves up when it comes, and back when it goes, also when
  // a screen lays itself out while it hears of the keyboard.
  phone->resignFirstResponder();
  settle();
  auto second = toast();
  auto layoutOnNews = NSNotificationCenter::defaultCenter().addObserverForName(
      UIKeyboardWillShowNotification, nullptr, [&](const NSNotification&) { small->layoutIfNeeded(); });
  EXPECT_NEAR(CGRectGetMidY(boxOf(second)), 240, 1);
  ASSERT_TRUE(phone->becomeFirstResponder());
  settle();
  EXPECT_LE(CGRectGetMaxY(boxOf(second)), keysTop);
  phone->resignFirstResponder();
  settle();
  EXPECT_NEAR(CGRectGetMidY(boxOf(second)), 240, 1);
}
