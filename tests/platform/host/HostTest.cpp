// The desktop window under a private X server: a click sent to the real window reaches a
// button, typing reaches the focused field, Tab moves between fields and Return answers an
// alert, the wheel scrolls, the window turns for a landscape screen, and the window's pixels
// show the screen. At rest the window sleeps until input, posted work, a timer or a frame wakes
// it. Without a display, or with one that nothing serves, the host says so and the launcher
// falls back to running a script headless.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "Pixels.h"
#include "XSession.h"
#include "XvfbServer.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSTimer.h"
#include "foundation/Settings.h"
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

// A Unix socket in `folder` named `name`: listening (a compositor there), or left behind by one
// that is gone.
class UnixSocket {
 public:
  UnixSocket(const std::string& path, bool listening) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (listening) bound_ = bound_ && ::listen(fd_, 4) == 0;
    else ::close(std::exchange(fd_, -1));
  }
  ~UnixSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return bound_; }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

// An X display number no server listens on here.
std::string unservedXDisplay() {
  for (int n = 93; n < 400; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  }
  return ":399";
}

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
  // A private X server with SDL pointed at it, for as long as the test runs; no display when
  // none could be started (the test is then skipped).
  struct PrivateDisplay {
    XvfbServer xvfb;
    EnvGuard env;
    PrivateDisplay() {
      if (!xvfb.display().empty()) useServer(env, xvfb);
    }
    const std::string& display() const { return xvfb.display(); }
    const std::string& why() const { return xvfb.why(); }
  };
  // Opens the host's window at one pixel a point and binds the app to it.
  static ::testing::AssertionResult openWindow(DesktopHost& host) {
    DesktopHost::Options options;
    options.scale = 1;
    if (!host.open(options)) return ::testing::AssertionFailure() << host.error();
    UIKitHostBinding::bind(host);
    return ::testing::AssertionSuccess();
  }
  // Steps the host until the X server shows its window, whose size in pixels `shown` is given.
  static bool stepUntilShown(DesktopHost& host, XSession& x, const std::function<bool(int, int)>& shown) {
    const unsigned long xid = host.nativeWindow();
    return NSRunLoop::main().runUntil([&] {
      host.step(0.01);
      int width = 0, height = 0;
      return x.viewable(xid, &width, &height) && shown(width, height);
    }, 10);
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
  PrivateDisplay xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no X server for the window test: " << xvfb.why();

  makeScreen();
  DesktopHost host;
  ASSERT_TRUE(openWindow(host));
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return host.frameCount() > 0; }, 10));
  unsigned long xid = host.nativeWindow();
  ASSERT_NE(xid, 0u);

  XSession x(xvfb.display());
  ASSERT_TRUE(x.ok());
  // Wait until the server shows the window, at one pixel a point.
  int width = 0, height = 0;
  ASSERT_TRUE(stepUntilShown(host, x, [&](int w, int h) { return width = w, height = h, true; }));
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
  PrivateDisplay xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no X server for the window test: " << xvfb.why();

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
  ASSERT_TRUE(openWindow(host));
  XSession x(xvfb.display());
  ASSERT_TRUE(x.ok());
  unsigned long xid = host.nativeWindow();
  int width = 0, height = 0;
  auto shownAs = [&](int w, int h) {
    return stepUntilShown(host, x, [&](int shownW, int shownH) {
      width = shownW, height = shownH;
      return width == w && height == h;
    });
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
  // A window left at another size than the turned one (a window manager that kept the upright
  // one, or gave another) shows the whole screen stretched: a click takes what is shown under it.
  for (auto [w, h] : {std::pair{375, 667}, std::pair{500, 281}, std::pair{700, 420}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    x.resize(xid, w, h);
    ASSERT_TRUE(shownAs(w, h)) << width << " x " << height;
    host.setNeedsDisplay();
    for (int i = 0; i < 5; ++i) host.step(0.01);
    const int buttonX = 80 * w / 667, buttonY = 50 * h / 375, markX = 630 * w / 667, markY = 350 * h / 375;
    EXPECT_EQ(x.pixel(xid, buttonX, buttonY), 0x0080ff) << std::hex << x.pixel(xid, buttonX, buttonY);
    EXPECT_EQ(x.pixel(xid, markX, markY), 0xff0000) << std::hex << x.pixel(xid, markX, markY);
    const int before = taps;
    x.click(xid, buttonX, buttonY);
    EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return taps == before + 1; }, 10)) << "the click missed";
    x.click(xid, markX, markY);
    for (int i = 0; i < 5; ++i) host.step(0.01);
    EXPECT_EQ(taps, before + 1) << "a click on the mark took the button";
  }
  x.resize(xid, 667, 375);
  ASSERT_TRUE(shownAs(667, 375)) << width << " x " << height;
  for (int i = 0; i < 5; ++i) host.step(0.01);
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
  EXPECT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return taps == 5; }, 10));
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

// A display that is named but that nothing serves is no display: no window is opened off-screen
// where no one sees it, and the launcher runs the script headless instead of waiting for a
// window that never shows.
TEST_F(HostTest, ADisplayNothingServesIsNoDisplay) {
  const std::string runtime = dataDir->file("runtime");
  std::filesystem::create_directories(runtime);
  UnixSocket live(runtime + "/wayland-live", true), dead(runtime + "/wayland-dead", false);
  ASSERT_TRUE(live.ok());
  ASSERT_TRUE(dead.ok());
  const std::string unserved = unservedXDisplay();
  XvfbServer xvfb;
  struct Row {
    std::string x, wayland;
    const char* runtimeDir;
    const char* driver;
    bool available;
    std::string why;  // a part of the message when not available
  };
  std::vector<Row> rows = {
      {unserved, "", runtime.c_str(), nullptr, false, "DISPLAY=" + unserved + " cannot be opened"},
      {"", "wayland-missing", runtime.c_str(), nullptr, false, runtime + "/wayland-missing"},
      {"", "wayland-dead", runtime.c_str(), nullptr, false, "no compositor listening at " + runtime + "/wayland-dead"},
      {"", "wayland-0", nullptr, nullptr, false, "XDG_RUNTIME_DIR is not set"},
      {unserved, "wayland-missing", runtime.c_str(), nullptr, false, "DISPLAY=" + unserved},
      {"", "", runtime.c_str(), nullptr, false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"", "wayland-live", runtime.c_str(), nullptr, true, ""},
      {"", runtime + "/wayland-live", nullptr, nullptr, true, ""},
      {unserved, "wayland-live", runtime.c_str(), nullptr, true, ""},
      // A driver the user names is taken as asked.
      {unserved, "", runtime.c_str(), "offscreen", true, ""},
  };
  if (!xvfb.display().empty()) rows.push_back({xvfb.display(), "wayland-missing", runtime.c_str(), nullptr, true, ""});
  for (const auto& row : rows) {
    SCOPED_TRACE("DISPLAY=" + row.x + " WAYLAND_DISPLAY=" + row.wayland);
    EnvGuard env;
    env.set("DISPLAY", row.x.empty() ? nullptr : row.x.c_str());
    env.set("WAYLAND_DISPLAY", row.wayland.empty() ? nullptr : row.wayland.c_str());
    env.set("XDG_RUNTIME_DIR", row.runtimeDir);
    env.set("SDL_VIDEODRIVER", row.driver);
    std::string why;
    EXPECT_EQ(DesktopHost::displayAvailable(&why), row.available) << why;
    if (row.available) continue;
    EXPECT_NE(why.find(row.why), std::string::npos) << why;
    DesktopHost host;
    EXPECT_FALSE(host.open({}));
    EXPECT_FALSE(host.isOpen());
    EXPECT_EQ(host.error(), why);
  }

  // The launcher says why and runs the script headless.
  EnvGuard env;
  env.set("DISPLAY", unserved.c_str());
  env.set("WAYLAND_DISPLAY", nullptr);
  env.set("SDL_VIDEODRIVER", nullptr);
  std::string script = dataDir->file("tour.kps");
  std::ofstream(script) << "tap \"点我\"\n";
  AppOptions options;
  options.fallbackScript = script;
  std::vector<std::string> lines;
  EXPECT_EQ(AppLauncher::run(options, [&] { makeScreen(); }, [&](const std::string& l) { lines.push_back(l); }), 0);
  EXPECT_EQ(taps, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("cannot be opened"), std::string::npos) << lines.front();
}

// How long the host sleeps: until the first of posted work, the run loop's next timer and the
// next frame of a screen that changed or moves; only input ends a sleep with none of them.
TEST(DesktopHostSleepTest, SleepsUntilTheFirstThingDue) {
  using Due = DesktopHost::Due;
  const double forever = DesktopHost::kForever;
  struct Row {
    const char* what;
    Due due;
    double maxWait;
    double sleep;
  };
  const Row rows[] = {
      {"at rest", {}, forever, forever},
      {"at rest, the caller's bound", {}, 0.5, 0.5},
      {"posted work", {true, 3, true, 0.01}, forever, 0},
      {"a timer", {false, 2.5, false, 0}, forever, 2.5},
      {"a timer already due", {false, 0, false, 0}, forever, 0},
      {"a timer after the caller's bound", {false, 2.5, false, 0}, 1, 1},
      {"a changed screen, its frame slot open", {false, -1, true, 0}, forever, 0},
      {"a changed screen, its frame slot later", {false, -1, true, 0.006}, forever, 0.006},
      {"a moving screen and a later timer", {false, 3, true, 0.012}, forever, 0.012},
      {"a timer before the next frame", {false, 0.004, true, 0.012}, forever, 0.004},
      {"a frame slot but no frame wanted", {false, -1, false, 0.012}, forever, forever},
  };
  for (const auto& row : rows) EXPECT_EQ(DesktopHost::sleepFor(row.due, row.maxWait), row.sleep) << row.what;
}

// The window at rest draws nothing and sleeps; input, work posted from another thread (as a
// reply or a media event arrives) and a timer each wake it. A sleep that nothing ends would
// hang the step: a watchdog ends it after a long while and the test fails.
TEST_F(HostTest, TheWindowAtRestSleepsUntilSomethingWakesIt) {
  PrivateDisplay xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no X server for the window test: " << xvfb.why();
  makeScreen();
  DesktopHost host;
  ASSERT_TRUE(openWindow(host));
  XSession x(xvfb.display());
  ASSERT_TRUE(x.ok());
  ASSERT_TRUE(stepUntilShown(host, x, [](int, int) { return true; }));
  const unsigned long xid = host.nativeWindow();
  // Settle: the window's first events (shown, focused) each ask for a frame.
  for (int i = 0; i < 50; ++i) {
    const auto frames = host.frameCount();
    host.step(0.3);
    if (host.frameCount() == frames) break;
  }
  const auto framesAtRest = host.frameCount();
  for (int i = 0; i < 3; ++i) host.step(0.1);
  EXPECT_EQ(host.frameCount(), framesAtRest) << "the window drew at rest";

  // Steps with no bound of their own until `done` (another event, a window's own, may end one
  // first): true when the host woke for it before the watchdog.
  auto woken = [&](const std::function<void()>& trigger, const std::function<bool()>& done) {
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    std::atomic<bool> watchdogFired{false};
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(m);
      if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) return;
      watchdogFired = true;
      SDL_Event e;
      SDL_zero(e);
      e.type = SDL_USEREVENT;
      SDL_PushEvent(&e);
    });
    trigger();
    do host.step();
    while (!done() && !watchdogFired);
    {
      std::lock_guard<std::mutex> lock(m);
      returned = true;
    }
    cv.notify_all();
    watchdog.join();
    return !watchdogFired;
  };

  bool posted = false;
  std::thread poster;
  EXPECT_TRUE(woken([&] {
    poster = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      NSRunLoop::main().post([&] { posted = true; });
    });
  }, [&] { return posted; })) << "work posted from another thread did not wake the host";
  poster.join();
  EXPECT_TRUE(posted);

  bool fired = false;
  EXPECT_TRUE(woken([&] { NSRunLoop::main().addTimer(0.05, [&] { fired = true; }); }, [&] { return fired; }))
      << "a due timer did not wake the host";
  EXPECT_TRUE(fired);

  x.click(xid, 187, 122);
  EXPECT_TRUE(woken([] {}, [] { return true; })) << "input did not wake the host";
  ASSERT_TRUE(NSRunLoop::main().runUntil([&] { host.step(0.01); return field->isFirstResponder(); }, 10));
  host.close();
}

// A while into a rest the window wakes once to give back what it does not need, and not again
// until something has happened and a new rest has lasted as long; a window kept busy never rests.
TEST_F(HostTest, TheWindowGivesBackOnceAWhileIntoARest) {
  PrivateDisplay xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "no X server for the window test: " << xvfb.why();
  makeScreen();
  DesktopHost host;
  ASSERT_TRUE(openWindow(host));
  XSession x(xvfb.display());
  ASSERT_TRUE(x.ok());
  int rests = 0;
  host.onRest = [&] { ++rests; };
  host.restAfter = 0.4;
  ASSERT_TRUE(stepUntilShown(host, x, [](int, int) { return true; }));

  // Busy: work every 0.1 s keeps the rest from coming.
  for (int i = 0; i < 10; ++i) {
    NSRunLoop::main().post([] {});
    host.step(0.1);
  }
  EXPECT_EQ(rests, 0) << "the window rested while it had work";

  // At rest: steps with a bound longer than the rest; the host wakes for it within that bound.
  const auto rested = [&](int count) {
    return NSRunLoop::main().runUntil([&] { host.step(2); return rests >= count; }, 10);
  };
  ASSERT_TRUE(rested(1)) << "the window never gave back at rest";
  for (int i = 0; i < 3; ++i) host.step(0.3);
  EXPECT_EQ(rests, 1) << "a rest gave back more than once";

  NSRunLoop::main().post([] {});
  host.step(0.1);
  EXPECT_TRUE(rested(2)) << "a new rest after work did not give back";
  EXPECT_EQ(rests, 2);
  host.close();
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

// A settings file named by KP_CONFIG stops the run when it cannot be read, as one given with
// --config does, and so does the built-in one when neither names another; --config wins over the
// variable. KP_APP_LOG sends the log to a file.
TEST_F(HostTest, SettingsFilesThatCannotBeReadStopTheRun) {
  const std::string good = dataDir->file("good.json"), missing = dataDir->file("missing.json");
  const std::string broken = dataDir->file("broken.json");
  std::ofstream(good) << R"({"api": {"host": "from-the-file:1"}})";
  std::ofstream(broken) << "{not json";
  struct Row {
    std::string config, env;
    bool ok;
    std::string error;
    std::string builtIn;  // "": the source tree's
  };
  const std::string moved = " (has the source tree moved? name one with --config FILE or KP_CONFIG)";
  // Each says why and what to do: the system's reason, or where in the file its JSON goes wrong.
  const std::string mend = ". Mend the file, or name another with --config FILE";
  const std::string notFound = ": No such file or directory" + mend, wrongAt = ": its JSON goes wrong at line 1, column 3" + mend;
  const Row rows[] = {
      {"", missing, false, "cannot read the settings file " + missing + " (named by KP_CONFIG)" + notFound, ""},
      {"", broken, false, "cannot read the settings file " + broken + " (named by KP_CONFIG)" + wrongAt, ""},
      {missing, "", false, "cannot read the settings file " + missing + notFound, ""},
      {"", good, true, "", ""},
      {good, missing, true, "", ""},
      {"", "", true, "", ""},
      // The built-in file, when nothing names another, is as binding.
      {"", "", false, "cannot read the built-in settings file " + missing + moved, missing},
      {"", "", false, "cannot read the built-in settings file " + broken + wrongAt, broken},
      {good, "", true, "", missing},
      {"", good, true, "", missing},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("--config " + row.config + ", KP_CONFIG=" + row.env + ", built-in " + row.builtIn);
    EnvGuard env;
    env.set("KP_CONFIG", row.env.empty() ? nullptr : row.env.c_str());
    AppLauncher::builtInSettings = row.builtIn;
    Settings::shared().load(Settings::defaultPath());
    AppOptions options;
    options.config = row.config;
    std::string error;
    EXPECT_EQ(AppLauncher::apply(options, error), row.ok) << error;
    if (!row.ok) {
      EXPECT_EQ(error, row.error);
      std::vector<std::string> lines;
      EXPECT_EQ(AppLauncher::run(options, [] {}, [&](const std::string& l) { lines.push_back(l); }), 2);
      EXPECT_EQ(lines, std::vector<std::string>{row.error});
    } else if (!row.config.empty() || !row.env.empty()) {
      EXPECT_EQ(Settings::shared().string("api.host"), "from-the-file:1");
    }
  }
  AppLauncher::builtInSettings.clear();
  Settings::shared().load(Settings::defaultPath());

  EnvGuard env;
  const std::string log = dataDir->file("app.log");
  env.set("KP_APP_LOG", log.c_str());
  std::string error;
  ASSERT_TRUE(AppLauncher::apply(AppOptions{}, error)) << error;
  Log::shared().setEcho(true);
  NSLog("一条日志");
  Log::shared().setEcho(false);
  Log::shared().setEchoFile("");
  std::ifstream in(log);
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "一条日志");
  env.set("KP_APP_LOG", dataDir->file("no/such/folder/app.log").c_str());
  EXPECT_FALSE(AppLauncher::apply(AppOptions{}, error));
  EXPECT_NE(error.find("KP_APP_LOG"), std::string::npos) << error;
}

// A data folder that exists but takes no file (a read-only mount; /proc takes none even from root)
// stops the run with its name and what to do, before the app could lose what it saves there.
TEST_F(HostTest, ADataFolderThatCannotBeWrittenStopsTheRun) {
  AppOptions options;
  options.dataDir = "/proc";
  std::string error;
  EXPECT_FALSE(AppLauncher::apply(options, error));
  EXPECT_EQ(error.rfind("the data folder /proc cannot be written (", 0), 0u) << error;
  EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
  // One that cannot be made says why, and what to do.
  options.dataDir = "/proc/kp-no-such/app";
  EXPECT_FALSE(AppLauncher::apply(options, error));
  EXPECT_EQ(error.rfind("cannot use the data folder /proc/kp-no-such/app (", 0), 0u) << error;
  EXPECT_NE(error.find("): make its parent folder writable, or give the app another with --data-dir"), std::string::npos) << error;
}

// The window's scale fills about 85 % of the display's height, in quarter steps, and is 1 at least
// where the whole screen fits at 1 with a title bar (720 lines: 667 + 40).
TEST(DesktopHostScaleTest, FitsAComfortablePartOfTheDisplay) {
  struct Row {
    int height;
    CGSize points;
    double scale;
  };
  const Row rows[] = {
      {2160, {375, 667}, 2.75}, {1440, {375, 667}, 1.75}, {1483, {375, 667}, 1.75}, {1080, {375, 667}, 1.25},
      {900, {375, 667}, 1.0},   {768, {375, 667}, 1.0},   {720, {375, 667}, 1.0}, {706, {375, 667}, 0.75},  {1080, {320, 480}, 1.75}, {4320, {375, 667}, 3.0},
      {400, {375, 667}, 0.5},   {0, {375, 667}, 1.0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(DesktopHost::fitScale(row.points, row.height), row.scale) << row.height << " lines, " << row.points.height;
}

TEST(AppLauncherTest, ParsesTheCommandLine) {
  struct Row {
    std::vector<const char*> args;
    bool ok;
    const char* error;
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
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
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

// Values of --screen and --api as the command line gives them, of any length: the forms taken and
// those refused, and a megabyte of text read in one pass (a backtracking matcher recursed per
// character on it).
TEST(AppLauncherTest, ScreenAndApiValuesAreReadInOnePass) {
  struct Size {
    std::string text;
    bool ok;
    CGSize size;
  };
  const Size sizes[] = {
      {"375x667", true, {375, 667}}, {"320X480", true, {320, 480}}, {"10x9999", true, {10, 9999}},
      {"1x480", false, {}},          {"32000x480", false, {}},      {"320x", false, {}},
      {"x480", false, {}},           {"320x480 ", false, {}},       {" 320x480", false, {}},
      {"320*480", false, {}},        {"00x00", false, {}},          {"", false, {}},
  };
  for (const auto& row : sizes) {
    const char* args[] = {"kp-app", "--screen", row.text.c_str()};
    AppOptions o;
    std::string error;
    EXPECT_EQ(AppLauncher::parse(3, args, o, error), row.ok) << "'" << row.text << "': " << error;
    if (row.ok) {
      EXPECT_EQ(o.screen, row.size) << row.text;
    }
  }
  struct Api {
    std::string text;
    bool ok;
    std::string scheme, host;
  };
  const Api apis[] = {
      {"http://127.0.0.1:8780", true, "http", "127.0.0.1:8780"},
      {"https://example.test/", true, "https", "example.test"},
      {"http://[::1]:8780/", true, "http", "[::1]:8780"},
      {"http://a-b.c", true, "http", "a-b.c"},
      {"http://host:123456", false, "", ""},
      {"http://host:", false, "", ""},
      {"http://", false, "", ""},
      {"http://[]:80", false, "", ""},
      {"http://[::1", false, "", ""},
      {"http://host//", false, "", ""},
      {"http://host/path", false, "", ""},
      {"http://ho st", false, "", ""},
      {"httpx://host", false, "", ""},
      {"HTTP://host", false, "", ""},
  };
  for (const auto& row : apis) {
    std::string scheme, host;
    EXPECT_EQ(AppLauncher::splitAPI(row.text, scheme, host), row.ok) << row.text;
    EXPECT_EQ(scheme, row.scheme) << row.text;
    EXPECT_EQ(host, row.host) << row.text;
  }

  const std::string megabyte(1 << 20, '7');
  std::string scheme, host;
  EXPECT_FALSE(AppLauncher::splitAPI("http://" + std::string(1 << 20, 'a') + ":80/x", scheme, host));
  EXPECT_TRUE(AppLauncher::splitAPI("http://" + std::string(1 << 20, 'a') + ":80", scheme, host));
  EXPECT_EQ(host.size(), (1u << 20) + 3);
  EXPECT_FALSE(AppLauncher::splitAPI("http://[" + std::string(1 << 20, ':') + "]:" + megabyte, scheme, host));
  for (const std::string& value : {megabyte, megabyte + "x" + megabyte, "37x" + megabyte}) {
    const char* args[] = {"kp-app", "--screen", value.c_str()};
    AppOptions o;
    std::string error;
    EXPECT_FALSE(AppLauncher::parse(3, args, o, error));
    EXPECT_NE(error.find("WIDTHxHEIGHT"), std::string::npos);
  }
}

// --help says where a run keeps its log-in when no --data-dir is given, names a script to
// start from that is there, and explains the options and variables beyond their names.
TEST(AppLauncherTest, HelpNamesTheDefaultDataFolderAndAScriptToStartFrom) {
  const std::string usage = AppLauncher::usage("kp-app");
  for (const char* part : {"$XDG_DATA_HOME/kp-app", "~/.local/share/kp-app", "docs/screens.script",
                           "--screen WxH is", "--scale N is", "fractions allowed", "KP_CONFIG", "KP_APP_LOG"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::string(KP_ROOT_DIR) + "/docs/screens.script"));
}

}  // namespace
