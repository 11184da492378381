/*
 * Builds the app-level fixture. SetUp starts the demo server, installs the recording audio
 * backend, forces Wi-Fi reachability and adds a request hook that records each outgoing request.
 * TearDown waits for pending writes, removes the hook and undoes each of these. Between the two,
 * tests launch or restart the app, log in through the form, and query the top screen, toasts,
 * defaults and recorded requests. showsWholeText and contrastRatio are static checks on a label's
 * text layout and on colour pairs.
 */
#include "AppFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <pango/pango.h>
#include <sstream>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "media/AudioBackend.h"
#include "net/HTTPClient.h"
#include "net/Reachability.h"
#include "network/KpNetwork.h"
#include "network/KpWriteSender.h"
#include "sdk/SharingSDK.h"
#include "support/KpCredentialStore.h"
#include "uikit/TextLayout.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

void AppTest::SetUp() {
  KpTest::SetUp();
  server = std::make_unique<DemoServer>();
  server->pointAppAtIt();
  audio = std::make_shared<RecordingAudioBackend>();
  AudioBackend::setShared(audio);
  Reachability::reachabilityForInternetConnection().setStatusOverride(Reachability::NetworkStatus::ReachableViaWiFi);
  SharingSDK::reset();
  // Resets the static page index, which would otherwise carry over from an earlier test.
  Kp_MainController::page = 0;
  UIApplication::sharedApplication().reset();
  // The client's own header hook first, so the record shows the headers as they leave.
  KpNetwork::installAccessTokenHeader();
  hook_ = HTTPClient::addRequestHook([this](HTTPRequest& request) {
    SentRequest r;
    r.method = request.HTTPMethod;
    r.url = request.URL;
    auto header = request.valueForHTTPHeaderField("access_token");
    r.tokenHeader = header && !header->empty();
    r.body = request.HTTPBody;
    r.idempotencyKey = request.valueForHTTPHeaderField("Idempotency-Key").value_or("");
    // sent_ is only read or written under sentMutex_, here and in sent().
    std::lock_guard<std::mutex> hold(sentMutex_);
    sent_.push_back(std::move(r));
  });
}

void AppTest::TearDown() {
  // A write still on its way (a resend waiting out its back-off) would land in the next test.
  NSRunLoop::main().runUntil([] { return KpWriteSender::writesOnTheirWay() == 0; }, 10);
  // The hook is removed before anything else goes, since it captures this and must not fire after
  // the fixture is destroyed.
  HTTPClient::removeRequestHook(hook_);
  UIApplication::sharedApplication().reset();
  NSRunLoop::main().runUntilIdle();
  Reachability::reachabilityForInternetConnection().setStatusOverride(std::nullopt);
  SharingSDK::reset();
  AudioBackend::setShared(nullptr);
  UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
  NSBundle::mainBundle().setResourcePath("");
  server.reset();
  KpTest::TearDown();
}

void AppTest::launch() {
  auto& app = UIApplication::sharedApplication();
  app.setDelegate(std::make_shared<AppDelegate>());
  app.launch();
  NSRunLoop::main().runUntilIdle();
}

void AppTest::restart() {
  // Order matters: the old application is torn down and its queued work drained before
  // notifications and defaults are reset, so nothing from the old run reaches the new one. dataDir
  // is left untouched, so files persist across the restart.
  UIApplication::sharedApplication().reset();
  NSRunLoop::main().runUntilIdle();
  NSNotificationCenter::defaultCenter().reset();
  NSUserDefaults::standardUserDefaults().reload();
  launch();
}

std::shared_ptr<UIViewController> AppTest::topScreen() const {
  auto app = AppDelegate::APP();
  // Returns null while no delegate or window exists, as before launch.
  if (!app || !app->window) return nullptr;
  auto root = app->window->rootViewController();
  if (auto nav = std::dynamic_pointer_cast<UINavigationController>(root)) return nav->topViewController();
  return root;
}

std::shared_ptr<Kp_SliderMainController> AppTest::shell() const {
  auto app = AppDelegate::APP();
  return app ? app->sliderMainController() : nullptr;
}

bool AppTest::waitForDefault(const std::string& key, double timeout) {
  return runUntil([key] { return !NSUserDefaults::standardUserDefaults().objectForKey(key).is_null(); }, timeout);
}

void AppTest::logInAsPupil() { logInAs("学生", "13800000001", "xiaoming"); }

void AppTest::logInAsTeacher(const std::string& mobile, const std::string& userName) {
  logInAs("老师", mobile, userName);
}

void AppTest::logInAs(const std::string& role, const std::string& mobile, const std::string& userName) {
  // Nothing waits for the token the app asks for at launch: a person typing the form takes
  // longer than its reply, a test does not.
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.tap(UILocator::label(role)));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), mobile));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), userName));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  // On failure, the app's whole log goes into the message. FAIL returns only from this function,
  // so the caller continues unless it checks for fatal failures.
  if (!runUntil([this] { return shell() != nullptr; }, 20)) {
    std::string log;
    for (const auto& line : Log::shared().lines()) log += line + "\n";
    FAIL() << "no shell after logging in; the app logged:\n" << log;
  }
  NSRunLoop::main().runUntilIdle();
}

bool AppTest::toastShows(const std::string& text) const {
  for (const auto& t : driver.toastTexts()) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

bool AppTest::wholeAboveKeyboard(const std::shared_ptr<UIView>& view) const {
  // Returns false whenever the keyboard is hidden. The 0.5 tolerances absorb fractional rounding:
  // a view 100.3 high that shows 99.9 still counts as whole.
  if (!view || !view->window() || !UIKeyboard::shared()->isVisible()) return false;
  const CGRect whole = view->convertRectToView(view->bounds(), nullptr);
  const CGRect seen = driver.visibleRect(view);
  return seen.size.height >= whole.size.height - 0.5 && seen.size.width >= whole.size.width - 0.5 &&
         CGRectGetMaxY(whole) <= UIKeyboard::shared()->frameInWindow().origin.y + 0.5;
}

bool AppTest::showsWholeText(const UILabel& label) {
  TextLayoutOptions o = label.layoutOptions();
  const double width = o.width, height = o.height;
  // Height 0 and no line limit let the layout grow freely, so its full height and line count can
  // be compared with the label's own.
  o.height = 0;
  o.numberOfLines = 0;
  o.truncateLastLine = false;
  const NSAttributedString text = label.displayedText();
  TextLayoutOptions byWord = o;
  byWord.lineBreakMode = NSLineBreakMode::ByWordWrapping;
  const int lines = TextLayout::lineCount(text, byWord);
  // Too tall means at least one line would be cut off at the bottom.
  if (TextLayout::measure(text, byWord).height > height + 0.5) return false;
  if (label.numberOfLines() > 0 && lines > label.numberOfLines()) return false;
  // Breaking by characters splits a word wherever its lines start elsewhere than by words.
  if (o.lineBreakMode == NSLineBreakMode::ByCharWrapping) {
    auto lineStarts = [&](const TextLayoutOptions& options) {
      auto layout = TextLayout::makeLayout(text, options);
      std::vector<int> starts;
      PangoLayoutIter* it = pango_layout_get_iter(layout.get());
      do {
        starts.push_back(pango_layout_iter_get_index(it));
      } while (pango_layout_iter_next_line(it));
      pango_layout_iter_free(it);
      return starts;
    };
    // Differing line starts mean the character wrap broke inside a word.
    if (lineStarts(o) != lineStarts(byWord)) return false;
  }
  // No word is split or sticks out: each line fits the width and every line after the first
  // starts where a line may break (between words, or between two Chinese characters).
  auto layout = TextLayout::makeLayout(text, byWord);
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout.get(), &count);
  const char* all = pango_layout_get_text(layout.get());
  PangoLayoutIter* it = pango_layout_get_iter(layout.get());
  bool whole = true;
  bool first = true;
  do {
    PangoRectangle logical{};
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    if (static_cast<double>(logical.width) / PANGO_SCALE > width + 0.5) whole = false;
    // Pango gives a byte index, but the log attributes are per character, so the index is turned
    // into a character offset. With "中文 ab", byte index 7 becomes offset 3.
    const long at = g_utf8_pointer_to_offset(all, all + pango_layout_iter_get_index(it));
    // The first line has no break before it, so only later lines are checked.
    if (!first && at < count && !attrs[at].is_line_break) whole = false;
    first = false;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return whole;
}

double AppTest::contrastRatio(const UIColor& a, const UIColor& b) {
  auto luminance = [](const UIColor& c) {
    // Each sRGB channel is linearised before weighting. Black on white gives (1 + 0.05) / (0 +
    // 0.05) = 21; two equal colours give 1.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void AppTest::shot(const std::string& name) const {
  const char* dir = std::getenv("KP_SCREENSHOT_DIR");
  // Nothing is written unless the variable is set and non-empty.
  if (dir && *dir) driver.screenshot(std::string(dir) + "/" + name + ".png");
}

std::vector<SentRequest> AppTest::sent() const {
  std::lock_guard<std::mutex> hold(sentMutex_);
  // Returns a copy, so the caller can iterate while the hook keeps appending.
  return sent_;
}

std::vector<SentRequest> AppTest::sentTo(const std::string& path) const {
  std::vector<SentRequest> out;
  for (const auto& r : sent()) {
    // This is a substring match: "/api/User" also selects "/api/UserInfo".
    if (r.url.find(path) != std::string::npos) out.push_back(r);
  }
  return out;
}

Value AppTest::defaults(const std::string& key) const { return NSUserDefaults::standardUserDefaults().objectForKey(key); }
