// The desktop window under a private X server: a click sent to the real window reaches a
// button, typing reaches the focused field, Tab moves between fields and Return answers an
// alert, the wheel scrolls, the window turns for a landscape screen, and the window's pixels
// show the screen. Without a display the host says so and the
// launcher falls back to running a script headless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "Pixels.h"
#include "XSession.h"
#include "XvfbServer.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSTimer.h"
#include "host/AppLauncher.h"
#include "host/DesktopHost.h"
#include "host/UIKitHostBinding.h"
#include "support/TestEnv.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  void set(const char* name, const char* value) {
    if (const char* old = std::getenv(name)) saved_.emplace_back(name, std::string(old), true);
    else saved_.emplace_back(name, std::string(), false);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (std::get<2>(*it)) ::setenv(std::get<0>(*it).c_str(), std::get<1>(*it).c_str(), 1);
      else ::unsetenv(std::get<0>(*it).c_str());
    }
  }

 private:
  std::vector<std::tuple<std::string, std::string, bool>> saved_;
};

class AlertAnswer : public UIAlertViewDelegate {
 public:
  void alertView_clickedButtonAtIndex(UIAlertView&, long index) override { pressed = index; }
  long pressed = -1;
};

class HostTest : public KpTest {
 protected:
  // SDL opens its windows on the private server.
  static void useServer(EnvGuard& env, XvfbServer& xvfb) {
    env.set("DISPLAY", xvfb.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
    // The private server has no GPU: SDL draws in software there. A GL driver would be loaded for
    // the window and unloaded with it, and what it still held then is reported as leaked from
    // code that is gone, which no suppression can name.
    env.set("SDL_RENDER_DRIVER", "software");
    env.set("SDL_FRAMEBUFFER_ACCELERATION", "0");
  }
  void TearDown() override {
    window.reset();
    UIApplication::sharedApplication().reset();
    UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
    KpTest::TearDown();
  }
  // A window with a button; taps on it are counted.
  void makeScreen() {
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    button = UIButton::create(CGRectMake(100, 300, 175, 60));
    button->setBackgroundColor(UIColor::colorWithRed(0, 0.5, 1, 1));
    button->setTitle("点我", UIControlStateNormal);
    button->addAction([this](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
    window->addSubview(button);
    field = UITextField::create(CGRectMake(20, 100, 335, 44));
    field->setPlaceholder("输入");
    window->addSubview(field);
    digits = UITextField::create(CGRectMake(20, 180, 335, 44));
    digits->setPlaceholder("手机号");
    digits->keyboardType = UIKeyboardType::NumberPad;
    window->addSubview(digits);
    scroll = UIScrollView::create(CGRectMake(0, 420, 375, 200));
    scroll->setContentSize(CGSizeMake(375, 1000));
    scroll->setBackgroundColor(UIColor::lightGrayColor());
    window->addSubview(scroll);
    window->makeKeyAndVisible();
  }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIButton> button;
  std::shared_ptr<UITextField> field;
  std::shared_ptr<UITextField> digits;
  std::shared_ptr<UIScrollView> scroll;
  int taps = 0;
};

TEST_F(HostTest, ClickInTheRealWindowTapsTheButtonAndTheWindowShowsTheScreen) {
  XvfbServer xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no X server for the window test: " << xvfb.why();
  EnvGuard env;
  useServer(env, xvfb);

  makeScreen();
  DesktopHost host;
  DesktopHost::Options options;
  options.scale = 1;
  ASSERT_TRUE(host.open(options)) << host.error();
  UIKitHostBinding::bind(host);
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return host.frameCount() > 0; }, 10));
  unsigned long xid = host.nativeWindow();
  ASSERT_NE(xid, 0u);

  XSession x(xvfb.display());
  ASSERT_TRUE(x.ok());
  // Wait until the server shows the window.
  int width = 0, height = 0;
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return x.viewable(xid, &width, &height); }, 10));
  EXPECT_EQ(width, 375);
  EXPECT_EQ(height, 667);

  x.click(xid, 187, 330);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return taps == 1; }, 10)) << "the click did not arrive";

  // Clicking the field makes it first responder; typed keys become its text.
  x.click(xid, 187, 122);
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return field->isFirstResponder(); }, 10));
  x.key(xid, "7");
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return field->text() == "7"; }, 10))
      << "typed text did not arrive: '" << field->text() << "'";
  x.key(xid, "8");
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return field->text() == "78"; }, 10));
  x.key(xid, "BackSpace");
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return field->text() == "7"; }, 10))
      << "backspace did not arrive: '" << field->text() << "'";

  // Tab moves to the next field, where a number pad keeps only digits; Shift-Tab comes back.
  x.key(xid, "Tab");
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return digits->isFirstResponder(); }, 10));
  x.key(xid, "a");
  x.key(xid, "5");
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return digits->text() == "5"; }, 10))
      << "'" << digits->text() << "'";
  EXPECT_EQ(field->text(), "7");
  x.key(xid, "Tab", true);
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return field->isFirstResponder(); }, 10));

  // Return presses an alert's one button that is not the cancel button.
  auto answer = std::make_shared<AlertAnswer>();
  UIAlertView::initWithTitle("提示", "确定要退出吗?", answer, "取消", {"确定"})->show();
  x.key(xid, "Return");
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return answer->pressed == 1; }, 10)) << answer->pressed;

  // Escape ends editing, so the on-screen keyboard no longer covers the lower part.
  x.key(xid, "Escape");
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return !field->isFirstResponder(); }, 10));
  for (int i = 0; i < 3; ++i) host.step(0.01);

  // The wheel scrolls the scroll view under the pointer, and back.
  x.wheel(xid, 187, 500, true);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return scroll->contentOffset().y > 0; }, 10))
      << "the wheel did not scroll";
  double scrolled = scroll->contentOffset().y;
  x.wheel(xid, 187, 500, false);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return scroll->contentOffset().y < scrolled; }, 10));

  // What the server shows in the window: the button's blue where the button is.
  host.setNeedsDisplay();
  for (int i = 0; i < 5; ++i) host.step(0.01);
  EXPECT_EQ(x.pixel(xid, 110, 310), 0x0080ff) << std::hex << x.pixel(xid, 110, 310);
  EXPECT_EQ(x.pixel(xid, 10, 650), 0xffffff) << std::hex << x.pixel(xid, 10, 650);

  std::string path = dataDir->file("window.png");
  ASSERT_TRUE(host.screenshot(path));
  Picture shot = Picture::fromPNG(path);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.width(), 375);
  EXPECT_TRUE(shot.at(110, 310).near({0, 128, 255}, 3)) << shot.at(110, 310);
  EXPECT_GT(shot.ink(100, 300, 175, 60, {0, 128, 255}).count, 20);  // the title is drawn
  if (const char* keep = std::getenv("KP_KEEP_SCREENSHOTS")) {
    std::filesystem::copy_file(path, std::string(keep) + "/window.png", std::filesystem::copy_options::overwrite_existing);
  }
  host.close();
}

TEST_F(HostTest, TheWindowTurnsForALandscapeScreenAndBack) {
  XvfbServer xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no X server for the window test: " << xvfb.why();
  EnvGuard env;
  useServer(env, xvfb);

  // A screen that turns itself as the video player does: its root view a quarter turn clockwise
  // over the upright window, laid out 667 x 375, with a blue button at its top left and a red
  // mark at its bottom right.
  window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  auto controller = UIViewController::create();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  auto root = controller->view();
  root->setBackgroundColor(UIColor::blackColor());
  root->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
  root->setBounds(CGRectMake(0, 0, 667, 375));
  root->setCenter(CGPointMake(187.5, 333.5));
  button = UIButton::create(CGRectMake(20, 20, 120, 60));
  button->setBackgroundColor(UIColor::colorWithRed(0, 0.5, 1, 1));
  button->addAction([this](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
  root->addSubview(button);
  auto mark = UIView::create(CGRectMake(600, 330, 60, 40));
  mark->setBackgroundColor(UIColor::redColor());
  root->addSubview(mark);
  // A list and a strip of pages, each scrolling one way as the turned screen shows them.
  auto list = UIScrollView::create(CGRectMake(200, 20, 200, 150));
  list->setContentSize(CGSizeMake(200, 1000));
  root->addSubview(list);
  auto pages = UIScrollView::create(CGRectMake(420, 200, 150, 120));
  pages->setContentSize(CGSizeMake(1000, 120));
  root->addSubview(pages);
  UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);

  DesktopHost host;
  DesktopHost::Options options;
  options.scale = 1;
  ASSERT_TRUE(host.open(options)) << host.error();
  UIKitHostBinding::bind(host);
  XSession x(xvfb.display());
  ASSERT_TRUE(x.ok());
  unsigned long xid = host.nativeWindow();
  int width = 0, height = 0;
  auto shownAs = [&](int w, int h) {
    return NSRunLoop::main().runUntil([&] {
      host.step(0.01);
      return x.viewable(xid, &width, &height) && width == w && height == h;
    }, 10);
  };
  ASSERT_TRUE(shownAs(667, 375)) << width << " x " << height;
  EXPECT_EQ(host.currentOrientation(), DesktopHost::Orientation::LandscapeRight);
  host.setNeedsDisplay();
  for (int i = 0; i < 5; ++i) host.step(0.01);
  // Upright: the button at the window's top left, the mark at its bottom right.
  EXPECT_EQ(x.pixel(xid, 30, 30), 0x0080ff) << std::hex << x.pixel(xid, 30, 30);
  EXPECT_EQ(x.pixel(xid, 650, 360), 0xff0000) << std::hex << x.pixel(xid, 650, 360);
  EXPECT_EQ(x.pixel(xid, 300, 200), 0x000000) << std::hex << x.pixel(xid, 300, 200);
  x.click(xid, 80, 50);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return taps == 1; }, 10)) << "the click missed";
  x.click(xid, 80, 200);
  for (int i = 0; i < 5; ++i) host.step(0.01);
  EXPECT_EQ(taps, 1);
  // The wheel down over the list shows what is further down the list; a sideways turn over the
  // pages moves them along.
  x.wheel(xid, 300, 100, true);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return list->contentOffset().y > 0; }, 10))
      << list->contentOffset().x << ", " << list->contentOffset().y;
  EXPECT_EQ(list->contentOffset().x, 0);
  double scrolled = list->contentOffset().y;
  x.wheel(xid, 300, 100, false);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return list->contentOffset().y < scrolled; }, 10))
      << list->contentOffset().y;
  pages->setContentOffset(CGPointMake(400, 0));
  x.wheel(xid, 495, 260, true);
  for (int i = 0; i < 5; ++i) host.step(0.01);
  EXPECT_EQ(pages->contentOffset(), CGPointMake(400, 0)) << "a list that scrolls only sideways took a vertical turn";

  std::string path = dataDir->file("landscape.png");
  ASSERT_TRUE(host.screenshot(path));
  Picture shot = Picture::fromPNG(path);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.width(), 667);
  EXPECT_TRUE(shot.at(30, 30).near({0, 128, 255}, 3)) << shot.at(30, 30);

  // The screen turns back when it closes: the window stands upright again.
  root->setTransform(CGAffineTransformIdentity);
  root->setFrame(window->bounds());
  UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
  ASSERT_TRUE(shownAs(375, 667)) << width << " x " << height;
  host.setNeedsDisplay();
  for (int i = 0; i < 5; ++i) host.step(0.01);
  EXPECT_EQ(x.pixel(xid, 30, 30), 0x0080ff) << std::hex << x.pixel(xid, 30, 30);
  EXPECT_EQ(x.pixel(xid, 30, 650), 0x000000) << std::hex << x.pixel(xid, 30, 650);
  x.click(xid, 80, 50);
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return taps == 2; }, 10));
  host.close();
}

TEST_F(HostTest, WithoutADisplayTheHostSaysSoAndTheLauncherRunsTheScriptHeadless) {
  EnvGuard env;
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", nullptr);
  env.set("SDL_VIDEODRIVER", nullptr);
  std::string why;
  EXPECT_FALSE(DesktopHost::displayAvailable(&why));
  EXPECT_NE(why.find("no display"), std::string::npos) << why;
  DesktopHost host;
  EXPECT_FALSE(host.open({}));
  EXPECT_NE(host.error().find("no display"), std::string::npos);

  std::string script = dataDir->file("tour.kps");
  std::ofstream(script) << "tap \"点我\"\nscreenshot tour/first.png\n";
  AppOptions options;
  options.fallbackScript = script;
  options.outputDir = dataDir->path();
  options.screen = {320, 480};
  options.screenGiven = true;
  std::vector<std::string> lines;
  int code = AppLauncher::run(options, [&] { makeScreen(); }, [&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(UIScreen::mainScreen().bounds().size, CGSizeMake(320, 480));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("no display"), std::string::npos) << lines.front();
  EXPECT_TRUE(Picture::fromPNG(dataDir->file("tour/first.png")).ok());

  // With neither a display nor a script there is nothing to do.
  lines.clear();
  EXPECT_EQ(AppLauncher::run(AppOptions{}, [] {}, [&](const std::string& l) { lines.push_back(l); }), 2);
}

TEST_F(HostTest, HeadlessScriptDecidesTheExitCode) {
  std::string pass = dataDir->file("pass.kps"), fail = dataDir->file("fail.kps");
  std::ofstream(pass) << "expect \"点我\"\n";
  std::ofstream(fail) << "expect \"点我\"\nexpect \"不在\"\n";
  for (auto [script, expected] : {std::pair{pass, 0}, std::pair{fail, 1}}) {
    AppOptions options;
    options.headless = true;
    options.script = script;
    std::vector<std::string> lines;
    EXPECT_EQ(AppLauncher::run(options, [&] { makeScreen(); }, [&](const std::string& l) { lines.push_back(l); }),
              expected);
    if (expected == 1) {
      EXPECT_NE(lines.back().find("line 2"), std::string::npos) << lines.back();
    }
  }
}

TEST_F(HostTest, UnderTheVirtualClockAdvanceMovesTimeAtOnce) {
  // As in the app binary, the run starts on the real clock.
  NSRunLoop::main().setClock(std::make_shared<RealClock>());
  std::shared_ptr<NSTimer> timer;
  auto launch = [&] {
    makeScreen();
    const bool isVirtual = NSRunLoop::main().clock()->isVirtual();
    button->setTitle(isVirtual ? "虚拟时钟" : "真实时钟", UIControlStateNormal);
    // An hour away: the script only reaches it when the clock is virtual.
    if (isVirtual) {
      timer = NSTimer::scheduledTimerWithTimeInterval(
          3600, false, [this](NSTimer&) { button->setTitle("一小时后", UIControlStateNormal); });
    }
  };
  const std::string script = dataDir->file("hour.kps");
  std::ofstream(script) << "expect \"虚拟时钟\"\nadvance 3599\nexpect-not \"一小时后\"\nadvance 1\nexpect \"一小时后\"\n";
  AppOptions options;
  options.headless = true;
  options.virtualClock = true;
  options.script = script;
  std::vector<std::string> lines;
  EXPECT_EQ(AppLauncher::run(options, launch, [&](const std::string& l) { lines.push_back(l); }), 0)
      << (lines.empty() ? "" : lines.back());
}

TEST(AppLauncherTest, ParsesTheCommandLine) {
  struct Row {
    std::vector<const char*> args;
    bool ok;
    const char* errorPart;
  };
  const Row rows[] = {
      {{"kp-app"}, true, ""},
      {{"kp-app", "--headless", "--script", "a.kps", "--screen", "320x480", "--data-dir", "/tmp/d", "--config",
        "c.json", "--api", "http://127.0.0.1:8780", "--out", "shots"},
       true, ""},
      {{"kp-app", "--headless"}, false, "--script"},
      {{"kp-app", "--screen", "320by480"}, false, "WIDTHxHEIGHT"},
      {{"kp-app", "--screen"}, false, "needs a value"},
      {{"kp-app", "--api", "127.0.0.1:8780"}, false, "scheme://"},
      {{"kp-app", "--api", "ftp://host"}, false, "scheme://"},
      {{"kp-app", "--scale", "9"}, false, "--scale"},
      {{"kp-app", "--fly"}, false, "unknown option"},
      {{"kp-app", "--headless", "--virtual-clock", "--script", "a.kps"}, true, ""},
      {{"kp-app", "--virtual-clock"}, false, "--headless"},
  };
  for (const auto& row : rows) {
    AppOptions o;
    std::string error;
    bool ok = AppLauncher::parse(static_cast<int>(row.args.size()), row.args.data(), o, error);
    EXPECT_EQ(ok, row.ok) << row.args.back() << ": " << error;
    if (!row.ok) {
      EXPECT_NE(error.find(row.errorPart), std::string::npos) << error;
    }
  }
  AppOptions o;
  std::string error;
  const char* args[] = {"kp-app", "--headless", "--script", "a.kps", "--screen", "320x568", "--api",
                        "https://example.test:8443/"};
  ASSERT_TRUE(AppLauncher::parse(8, args, o, error));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "a.kps");
  EXPECT_EQ(o.screen, CGSizeMake(320, 568));
  std::string scheme, host;
  ASSERT_TRUE(AppLauncher::splitAPI(o.api, scheme, host));
  EXPECT_EQ(scheme, "https");
  EXPECT_EQ(host, "example.test:8443");
}

// --help says where a run keeps its log-in when no --data-dir is given, and names a script to
// start from that is there.
TEST(AppLauncherTest, HelpNamesTheDefaultDataFolderAndAScriptToStartFrom) {
  const std::string usage = AppLauncher::usage("kp-app");
  for (const char* part : {"$XDG_DATA_HOME/kp-app", "~/.local/share/kp-app", "docs/screens.script"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::string(KP_ROOT_DIR) + "/docs/screens.script"));
}

}  // namespace
