// The driver finds what a person could see and acts through the window's touch handling.
#include <gtest/gtest.h>

#include <fstream>

#include "automation/ScriptRunner.h"
#include "automation/UIDriver.h"
#include "foundation/NSRunLoop.h"
#include "support/TestEnv.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

namespace {

// Builds a UILabel with the given text and frame but adds it to nothing; each test adds it to the
// window or to a parent view itself.
std::shared_ptr<UILabel> label(const std::string& text, CGRect frame) {
  auto l = UILabel::create(frame);
  l->setText(text);
  return l;
}

// Records the touches it gets, in window coordinates, with the clock time.
class TouchPad : public UIView {
 public:
  using UIView::UIView;
  // One entry per touch callback: its phase, the window location and tapCount of the touch, and
  // the run-loop time when the callback ran.
  struct Seen {
    UITouchPhase phase;
    CGPoint at;
    double time;
    int taps;
  };
  void touchesBegan(const UITouchSet& t, UIEvent*) override { record(t, UITouchPhase::Began); }
  void touchesMoved(const UITouchSet& t, UIEvent*) override { record(t, UITouchPhase::Moved); }
  void touchesEnded(const UITouchSet& t, UIEvent*) override { record(t, UITouchPhase::Ended); }
  void touchesCancelled(const UITouchSet& t, UIEvent*) override { record(t, UITouchPhase::Cancelled); }
  std::vector<Seen> seen;

 private:
  // Only the first touch of the set is kept, so a set with several touches still gives one entry.
  // The time comes from NSRunLoop::main().now(), so the gesture test can compare the gaps between
  // phases with the durations it passed to the driver.
  void record(const UITouchSet& t, UITouchPhase phase) {
    seen.push_back({phase, t.front()->windowLocation, NSRunLoop::main().now(), t.front()->tapCount});
  }
};

// The driver is a member, so it is built before SetUp creates the window; the tests still expect
// it to reach that window, so it must look the window up when it is used.
class UIDriverTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
  }
  // Drops the window first and then resets the shared application, so neither the window nor its
  // key state carries into the next test.
  void TearDown() override {
    window.reset();
    UIApplication::sharedApplication().reset();
    KpTest::TearDown();
  }
  std::shared_ptr<UIWindow> window;
  UIDriver driver;
};

TEST_F(UIDriverTest, FindsOnlyWhatCanBeSeen) {
  auto visible = label("看得见", CGRectMake(10, 10, 100, 20));
  auto hidden = label("藏起来", CGRectMake(10, 40, 100, 20));
  hidden->setHidden(true);
  auto transparent = label("透明", CGRectMake(10, 70, 100, 20));
  transparent->setAlpha(0);
  auto offscreen = label("屏幕外", CGRectMake(400, 10, 100, 20));
  // The clipper spans window x 10..60, so the label placed at its local x 60 starts exactly at the
  // clip edge and none of it shows.
  auto clipper = UIView::create(CGRectMake(10, 100, 50, 50));
  clipper->setClipsToBounds(true);
  auto clipped = label("剪掉了", CGRectMake(60, 0, 100, 20));  // wholly right of the clip
  clipper->addSubview(clipped);
  auto parentHidden = UIView::create(CGRectMake(10, 200, 100, 100));
  parentHidden->setHidden(true);
  parentHidden->addSubview(label("父视图隐藏", CGRectMake(0, 0, 100, 20)));
  auto detached = label("不在窗口", CGRectMake(10, 10, 100, 20));
  // The clipped label and parentHidden's label reach the window through their parents; detached is
  // never added, so it has no window at all.
  for (auto v : std::vector<std::shared_ptr<UIView>>{visible, hidden, transparent, offscreen, clipper, parentHidden})
    window->addSubview(v);

  EXPECT_EQ(driver.findText("看得见"), visible);
  for (const char* t : {"藏起来", "透明", "屏幕外", "剪掉了", "父视图隐藏", "不在窗口"}) {
    EXPECT_FALSE(driver.findText(t)) << t;
    EXPECT_FALSE(driver.hasText(t)) << t;
  }
  // texts() lists the text of every view a person could read; only one label passes all the checks
  // above, so the vector has a single entry.
  EXPECT_EQ(driver.texts(), std::vector<std::string>{"看得见"});
}

TEST_F(UIDriverTest, LocatesByTextLabelClassAndTagPath) {
  auto a = label("确定", CGRectMake(0, 0, 100, 20));
  auto b = label("确定并返回", CGRectMake(0, 30, 100, 20));
  auto c = label("再确定", CGRectMake(0, 60, 100, 20));
  a->accessibilityLabel = "ok";
  auto panel = UIView::create(CGRectMake(0, 100, 200, 200));
  panel->setTag(10);
  auto inner = UIView::create(CGRectMake(0, 0, 50, 50));
  inner->setTag(3);
  panel->addSubview(inner);
  auto button = UIButton::create(CGRectMake(0, 300, 80, 30));
  button->setTitle("按钮", UIControlStateNormal);
  button->setImage(UIImage::imageNamed("09d"), UIControlStateNormal);
  auto picture = UIImageView::create(CGRectMake(100, 300, 30, 30));
  picture->setImage(UIImage::imageNamed("14.png"));
  for (auto v : std::vector<std::shared_ptr<UIView>>{a, b, c, panel, button, picture}) window->addSubview(v);

  // An exact match wins over views that only contain the text.
  EXPECT_EQ(driver.find(UILocator::text("确定")), a);
  // Exact matches, when there are any, shut out the views that only contain the text, so both
  // longer labels are dropped and the list has one entry.
  EXPECT_EQ(driver.findAll(UILocator::text("确定")).size(), 1u);
  // With no exact match, containing views match in tree order.
  EXPECT_EQ(driver.find(UILocator::text("返回")), b);
  // The second argument picks among the matches in tree order; index 0 is the first one.
  EXPECT_EQ(driver.find(UILocator::text("确定并", 0)), b);
  // Only one view matches exactly, so index 1 is out of range, and find gives null instead of
  // falling back to the views that contain the text.
  EXPECT_FALSE(driver.find(UILocator::text("确定", 1)));
  EXPECT_EQ(driver.find(UILocator::label("ok")), a);
  // Counting in tree order, a, b and c are UILabels 0, 1 and 2; the button's title label comes
  // later in the tree.
  EXPECT_EQ(driver.find(UILocator::className("UILabel", 2)), c);
  // The tag path goes down from the window: first the view tagged 10, then its child tagged 3.
  // Reversed or non-numeric paths find nothing.
  EXPECT_EQ(driver.find(UILocator::tagPath("10/3")), inner);
  EXPECT_FALSE(driver.find(UILocator::tagPath("3/10")));
  EXPECT_FALSE(driver.find(UILocator::tagPath("x")));
  // A button's title label repeats the button's text, its image view its image: the button is
  // the match.
  EXPECT_EQ(driver.find(UILocator::text("按钮")), button);
  EXPECT_EQ(driver.findAll(UILocator::text("按钮")).size(), 1u);
  EXPECT_EQ(driver.findAll(UILocator::image("09d")), std::vector<std::shared_ptr<UIView>>{button});
  // Image names match with or without their extension.
  EXPECT_EQ(driver.find(UILocator::image("14")), picture);
  EXPECT_EQ(driver.find(UILocator::image("14.png")), picture);
  // "1" is only the start of "14". Image names must match as a whole, with or without the
  // extension, so this finds nothing.
  EXPECT_FALSE(driver.find(UILocator::image("1")));
}

TEST_F(UIDriverTest, TapGoesThroughHitTestingToTheButton) {
  auto button = UIButton::create(CGRectMake(100, 100, 120, 44));
  button->setTitle("登录", UIControlStateNormal);
  int taps = 0;
  button->addAction([&](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
  window->addSubview(button);

  // The tap reaches the button through hit-testing, so its TouchUpInside action runs once.
  EXPECT_TRUE(driver.tap(UILocator::text("登录")));
  EXPECT_EQ(taps, 1);

  // A view over the button's centre: the driver taps the part still showing.
  auto cover = UIView::create(CGRectMake(130, 90, 60, 70));
  window->addSubview(cover);
  EXPECT_TRUE(driver.tap(UILocator::text("登录")));
  EXPECT_EQ(taps, 2);

  // Covered completely, the button cannot be reached: the driver says so and touches nothing,
  // so the cover (a keyboard's key, say) never gets a tap meant for the button.
  auto pad = std::make_shared<TouchPad>(CGRectMake(90, 90, 150, 70));
  window->addSubview(pad);
  EXPECT_FALSE(driver.tap(UILocator::text("登录")));
  EXPECT_FALSE(driver.doubleTap(UILocator::text("登录")));
  EXPECT_FALSE(driver.longPress(UILocator::text("登录")));
  EXPECT_EQ(taps, 2);
  EXPECT_TRUE(pad->seen.empty());
  // Removes the pad so it cannot cover the row added next.
  pad->removeFromSuperview();

  // A label inside a view that takes the touches is reached through that view.
  auto row = UIButton::create(CGRectMake(10, 300, 200, 44));
  row->addAction([&](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
  row->addSubview(label("一行", CGRectMake(10, 10, 100, 20)));
  window->addSubview(row);
  EXPECT_TRUE(driver.tap(UILocator::text("一行")));
  EXPECT_EQ(taps, 3);

  // Not on the screen: nothing to tap.
  button->setHidden(true);
  EXPECT_FALSE(driver.tap(UILocator::text("登录")));
}

// A card lays a full-size button over its label: a finger on the label's text presses what lies
// over it there, and the driver taps the same. What takes no tap there keeps the text from it.
TEST_F(UIDriverTest, ALabelsTextIsTappedThroughWhatLiesOverIt) {
  // name labels the trace, cover builds the view laid over the label and wires it to the case's
  // counter, and tapped says whether a tap on the label's text should count.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<UIView>(int& taps)> cover;
    bool tapped;
  };
  const Case cases[] = {
      {"button",
       [](int& taps) {
         // The cover is as big as the card, so the label at (40, 10) lies wholly under it.
         auto b = UIButton::create(CGRectMake(0, 0, 280, 120));
         b->addAction([&taps](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
         return b;
       },
       true},
      {"view with a tap recogniser",
       [](int& taps) {
         auto v = UIView::create(CGRectMake(0, 0, 280, 120));
         v->addGestureRecognizer(UITapGestureRecognizer::withBlock([&taps](const auto&) { ++taps; }));
         return v;
       },
       true},
      {"plain view", [](int&) { return UIView::create(CGRectMake(0, 0, 280, 120)); }, false},
  };
  // Each case builds its own card and removes it at the end, so no earlier card lies over the next
  // case's label.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = UIView::create(CGRectMake(20, 20, 280, 120));
    card->addSubview(label("第2周", CGRectMake(40, 10, 200, 20)));
    int taps = 0;
    // The cover is added after the label, so it sits above the label in the card.
    auto cover = c.cover(taps);
    card->addSubview(cover);
    window->addSubview(card);

    EXPECT_EQ(driver.tap(UILocator::text("第2周")), c.tapped);
    EXPECT_EQ(taps, c.tapped ? 1 : 0);
    // coverOf gives the view that keeps the text from a tap. It is null when the view over the
    // text takes the tap itself.
    EXPECT_EQ(driver.coverOf(driver.findText("第2周")), c.tapped ? nullptr : cover);
    // A one-line script run through the same driver must succeed or fail just as the direct tap
    // did.
    ScriptResult r = ScriptRunner(driver).run("tap \"第2周\"\n");
    EXPECT_EQ(r.ok, c.tapped);
    if (!c.tapped) {
      // When the script fails, its message must name the class of the view that blocks the text.
      EXPECT_NE(r.message.find("covered by " + cover->className()), std::string::npos) << r.message;
    }
    card->removeFromSuperview();
  }
}

TEST_F(UIDriverTest, GesturesAreTouchSequencesInClockTime) {
  auto pad = std::make_shared<TouchPad>(CGRectMake(0, 0, 320, 480));
  window->addSubview(pad);

  double start = NSRunLoop::main().now();
  // Arguments are the point and the hold time. The pad must see only Began and then Ended, 1.5
  // seconds apart on the run-loop clock, with no Moved in between.
  driver.longPressAt({50, 60}, 1.5);
  ASSERT_EQ(pad->seen.size(), 2u);
  EXPECT_EQ(pad->seen[0].phase, UITouchPhase::Began);
  EXPECT_EQ(pad->seen[1].phase, UITouchPhase::Ended);
  EXPECT_DOUBLE_EQ(pad->seen[1].time - pad->seen[0].time, 1.5);
  // The first touch must not come before the time read just before the gesture.
  EXPECT_GE(pad->seen[0].time, start);

  pad->seen.clear();
  // Arguments are start, end, duration and number of moves. Four moves give Began, four Moved and
  // Ended, six entries in all.
  driver.drag({10, 20}, {110, 220}, 0.5, 4);
  ASSERT_EQ(pad->seen.size(), 6u);
  EXPECT_EQ(pad->seen.front().at, (CGPoint{10, 20}));
  // Each move covers a quarter of the (100, 200) distance, so entry 2 is (10 + 50, 20 + 100).
  EXPECT_EQ(pad->seen[2].at, (CGPoint{60, 120}));  // halfway after two of four moves
  EXPECT_EQ(pad->seen.back().phase, UITouchPhase::Ended);
  EXPECT_EQ(pad->seen.back().at, (CGPoint{110, 220}));

  // The system may take a touch away: the same moves end Cancelled.
  pad->seen.clear();
  // Same path and step count as drag, so there are again six entries, but the last has phase
  // Cancelled.
  driver.dragCancelled({10, 20}, {110, 220}, 0.5, 4);
  ASSERT_EQ(pad->seen.size(), 6u);
  EXPECT_EQ(pad->seen.back().phase, UITouchPhase::Cancelled);
  EXPECT_EQ(pad->seen.back().at, (CGPoint{110, 220}));

  pad->seen.clear();
  // A swipe has no fixed step count, so only the shape is checked: left by more than 100 points,
  // on a level line.
  ASSERT_TRUE(driver.swipe(SwipeDirection::Left));
  ASSERT_GE(pad->seen.size(), 3u);
  EXPECT_GT(pad->seen.front().at.x, pad->seen.back().at.x + 100);
  EXPECT_EQ(pad->seen.front().at.y, pad->seen.back().at.y);

  pad->seen.clear();
  // Two Began/Ended pairs give four entries; the last Ended carries tapCount 2.
  driver.doubleTapAt({30, 30});
  ASSERT_EQ(pad->seen.size(), 4u);
  EXPECT_EQ(pad->seen[3].taps, 2);
}

class ElevenDigits : public UITextFieldDelegate {
 public:
  // Refuses any edit that would leave more than 11 UTF-16 units: current length, minus the
  // replaced range, plus the new text. With 11 units already there, one more key gives 11 - 0 + 1
  // = 12, which is refused.
  bool textField_shouldChangeCharactersInRange(UITextField& tf, NSRange range, const std::string& s) override {
    return utf16Length(tf.text()) - range.length + utf16Length(s) <= 11;
  }
};

TEST_F(UIDriverTest, TypesKeyByKeyIntoTheFirstResponder) {
  auto field = UITextField::create(CGRectMake(10, 10, 200, 40));
  field->setPlaceholder("手机号");
  auto limit = std::make_shared<ElevenDigits>();
  field->delegate = limit;
  window->addSubview(field);

  EXPECT_FALSE(driver.type("1"));  // nothing is first responder yet
  // Tapping the field through its placeholder makes it first responder.
  ASSERT_TRUE(driver.tap(UILocator::text("手机号")));
  ASSERT_EQ(driver.firstResponderView(), field);
  // Fifteen digits go in one key at a time. The delegate refuses keys 12 to 15, so only the first
  // eleven stay.
  EXPECT_TRUE(driver.type("138000000001234"));
  EXPECT_EQ(field->text(), "13800000000");  // the delegate saw each key
  // Two deletions take 11 units down to 9.
  EXPECT_TRUE(driver.deleteBackward(2));
  EXPECT_EQ(field->text(), "138000000");
  EXPECT_TRUE(driver.clearText());
  EXPECT_EQ(field->text(), "");
  // Each of these characters is one UTF-16 unit, so 2 stays within the delegate's limit of 11.
  EXPECT_TRUE(driver.type("你好"));
  EXPECT_EQ(field->text(), "你好");
}

// Typing goes through the keys of the field's keyboard: a digit pad has no letters.
TEST_F(UIDriverTest, TypingIntoADigitPadFieldKeepsWhatItsPadHas) {
  struct Case {
    UIKeyboardType type;
    const char* typed;
    const char* kept;
  };
  // NumberPad keeps only digits and drops the letters, space, dot and CJK character. DecimalPad
  // also keeps the dot, PhonePad keeps + and # but not the space, and Default keeps everything.
  const Case cases[] = {
      {UIKeyboardType::NumberPad, "12ab3 4.5你", "12345"},
      {UIKeyboardType::DecimalPad, "1.5x", "1.5"},
      {UIKeyboardType::PhonePad, "+86 138#", "+86138#"},
      {UIKeyboardType::Default, "ab12", "ab12"},
  };
  auto field = UITextField::create(CGRectMake(10, 10, 200, 40));
  window->addSubview(field);
  // Focuses the field directly, without a tap; every case types into this one field.
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Only the keyboard type and the text change between cases, so each case starts from an empty
    // field.
    field->keyboardType = c.type;
    field->setText("");
    EXPECT_TRUE(driver.type(c.typed));
    EXPECT_EQ(field->text(), c.kept);
  }
}

TEST_F(UIDriverTest, FillsATextFieldFoundByItsPlaceholder) {
  auto mobile = UITextField::create(CGRectMake(10, 10, 200, 40));
  mobile->setPlaceholder("  请输入手机号");
  auto code = UITextField::create(CGRectMake(10, 60, 200, 40));
  code->setPlaceholder("  请输入手机号验证码");
  window->addSubview(mobile);
  window->addSubview(code);

  // The whole placeholder first, then one that holds the text.
  EXPECT_EQ(driver.find(UILocator::placeholder("  请输入手机号")), mobile);
  EXPECT_EQ(driver.find(UILocator::placeholder("验证码")), code);
  EXPECT_FALSE(driver.find(UILocator::placeholder("密码")));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), "138"));
  // The second fill replaces "138" instead of adding to it, so the field holds exactly the second
  // value.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), "13900000001"));
  EXPECT_EQ(mobile->text(), "13900000001");
  EXPECT_EQ(driver.firstResponderView(), mobile);
  // An empty value still counts as success and moves first responder to the code field.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("验证码"), ""));
  EXPECT_EQ(driver.firstResponderView(), code);
  EXPECT_FALSE(driver.fill(UILocator::placeholder("密码"), "x"));

  // A field with text still has its placeholder to be found by.
  ScriptRunner runner(driver);
  // Each script line is one command: the tap focuses the field, and type then goes into that first
  // responder.
  EXPECT_TRUE(runner.run("tap placeholder \"验证码\"\ntype \"1234\"\n").ok);
  EXPECT_EQ(code->text(), "1234");
}

TEST_F(UIDriverTest, DumpGivesFramesInWindowCoordinatesAndState) {
  auto panel = UIView::create(CGRectMake(20, 30, 200, 200));
  panel->setTag(7);
  auto button = UIButton::create(CGRectMake(10, 5, 50, 20));
  button->setTitle("好", UIControlStateNormal);
  button->setSelected(true);
  button->setEnabled(false);
  panel->addSubview(button);
  auto image = UIImageView::create(CGRectMake(0, 100, 20, 20));
  image->setImage(UIImage::imageNamed("14.png"));
  image->setHidden(true);
  panel->addSubview(image);
  window->addSubview(panel);

  Value tree = driver.dumpTree();
  EXPECT_EQ(tree["class"], "UIWindow");
  const Value& p = tree["subviews"][0];
  EXPECT_EQ(p["tag"], 7);
  // The window starts at (0, 0), so the panel's frame in window coordinates is its own frame.
  EXPECT_EQ(p["frame"], Value::array({20.0, 30.0, 200.0, 200.0}));
  const Value& b = p["subviews"][0];
  EXPECT_EQ(b["class"], "UIButton");
  EXPECT_EQ(b["text"], "好");
  // The button's frame is moved by the panel's origin: (20 + 10, 30 + 5) gives (30, 35).
  EXPECT_EQ(b["frame"], Value::array({30.0, 35.0, 50.0, 20.0}));
  EXPECT_EQ(b["selected"], true);
  EXPECT_EQ(b["enabled"], false);
  const Value& i = p["subviews"][1];
  // The dump keeps hidden views and marks them, while find skips them.
  EXPECT_EQ(i["hidden"], true);
  EXPECT_EQ(i["image"], "14");  // the name without its extension
  EXPECT_EQ(i["alpha"], 1.0);

  std::string path = dataDir->file("tree.json");
  // Written to a file, the tree must read back equal to the one returned above. Nothing changed in
  // between.
  ASSERT_TRUE(driver.dumpTree(path));
  std::ifstream in(path);
  EXPECT_EQ(Value::parse(in), tree);
}

}  // namespace
