/*
 * Sets up the pupil test fixture. SetUp builds the StudyApi on the fixture's server. logIn fills
 * the screen slots with recording builders and then drives the log-in screen. The wait helpers
 * pump the main run loop until a condition holds. Requests the app sent are read back as field
 * maps: the query of a GET or the multipart form of a POST, through the file-local parsers. settle
 * is the common pump behind most waits, and TearDown undoes things in order: the notification
 * counters, the api, the four slots, then the base fixture.
 */
#include "StudyFixture.h"

#include <chrono>
#include <thread>

#include "app/AppDelegate.h"
#include "support/KpScreenSlots.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "study/Kp_PlanStudyController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "study/Kp_PlanStudyController.h"

namespace {

// Decodes %XX as a hex byte and '+' as a space; a '%' without two characters after it is kept as
// it is. Example: "a%20b+c" gives "a b c".
std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

// Splits what follows the first '?' on '&' into decoded name=value pairs. A pair without '=' maps
// to "", empty pairs are skipped, and a repeated name keeps its last value. Example:
// "/p?x=1&y&x=2" gives {x:"2", y:""}.
std::map<std::string, std::string> queryFields(const std::string& url) {
  std::map<std::string, std::string> out;
  const auto q = url.find('?');
  if (q == std::string::npos) return out;
  std::size_t start = q + 1;
  // "<=" lets the last pair, which runs to the end of the URL, be read; start then passes the size
  // and the loop ends.
  while (start <= url.size()) {
    std::size_t end = url.find('&', start);
    if (end == std::string::npos) end = url.size();
    const std::string pair = url.substr(start, end - start);
    const auto eq = pair.find('=');
    if (!pair.empty()) out[percentDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

// name="X"\r\n\r\nVALUE\r\n-- pieces of a multipart body.
std::map<std::string, std::string> formFields(const std::string& body) {
  std::map<std::string, std::string> out;
  const std::string key = "name=\"";
  // Each match of name=" starts a field. Its value runs from the blank line after the name to the
  // next boundary line, or to the end of the body if there is none. A name with no closing quote
  // or no blank line ends the scan.
  for (std::size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1)) {
    const std::size_t nameEnd = body.find('"', at + key.size());
    const std::size_t valueStart = body.find("\r\n\r\n", nameEnd);
    if (nameEnd == std::string::npos || valueStart == std::string::npos) break;
    const std::size_t valueEnd = body.find("\r\n--", valueStart + 4);
    out[body.substr(at + key.size(), nameEnd - at - key.size())] =
        body.substr(valueStart + 4, (valueEnd == std::string::npos ? body.size() : valueEnd) - valueStart - 4);
  }
  return out;
}

}  // namespace

// The api is made after the base SetUp, since it is built on that fixture's server.
void StudyTest::SetUp() {
  AppTest::SetUp();
  api = std::make_unique<StudyApi>(*server);
}

// Drops the fixture's hold on the counters first; an observer counts only while its counter is
// still held. The slots are emptied because their recording builders capture this.
void StudyTest::TearDown() {
  observers_.clear();
  api.reset();
  for (const char* slot : {"KpTaskItemController", "KpZTrainingViewController", "KpZVideoViewController", "KpTaskChoose"}) {
    KpScreenSlots::remove(slot);
  }
  AppTest::TearDown();
}

// ASSERT_* here returns from this helper only, so a caller must check HasFatalFailure before going
// on.
void StudyTest::logIn(const std::string& mobile, const std::string& userName) {
  launch();
  // Other parts' screens are recorded, not built.
  for (const char* slot : {"KpTaskItemController", "KpZTrainingViewController", "KpZVideoViewController", "KpTaskChoose"}) {
    const std::string name = slot;
    // Each builder appends the slot's name and arguments to opened and hands back an empty
    // UIViewController.
    KpScreenSlots::set(name, [this, name](const Value& args) {
      opened.push_back({name, args});
      return std::make_shared<UIViewController>();
    });
  }
  // Waits on the "token" default before touching the log-in screen. It then picks the pupil role
  // and fills in phone, user name and a fixed password.
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), mobile));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), userName));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  // The shell's main controller appearing marks a finished log-in; the StudyApi then logs in with
  // the same phone and user name.
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr && shell()->mainVC != nullptr; }, 20));
  ASSERT_TRUE(api->logIn(mobile, userName));
  settle();
}

// Null when there is no shell, no main controller or no tabs; otherwise the first of the main
// controller's view controllers.
std::shared_ptr<UIViewController> StudyTest::firstTab() const {
  auto s = shell();
  if (!s || !s->mainVC) return nullptr;
  const auto& tabs = s->mainVC->viewControllers();
  return tabs.empty() ? nullptr : tabs.front();
}

// Null as well when the first tab is not a Kp_PlanStudyController.
std::shared_ptr<Kp_PlanStudyController> StudyTest::plan() const {
  return std::dynamic_pointer_cast<Kp_PlanStudyController>(firstTab());
}

void StudyTest::waitForPlan() {
  ASSERT_TRUE(plan());
  ASSERT_TRUE(runUntil([this] { return plan() && !plan()->classArray.empty(); }, 20));
  settle();
  // The owners' cells are made by the layout pass; their carousels turn to the default week
  // a moment later.
  plan()->myCo()->layoutIfNeeded();
  settle();
}

// A request counts only when its URL holds the path followed by '?' or ends with the path. POSTs
// are read from their multipart body, all others from the URL's query.
std::vector<std::map<std::string, std::string>> StudyTest::fieldsSentTo(const std::string& path) const {
  std::vector<std::map<std::string, std::string>> out;
  for (const auto& r : sentTo(path)) {
    if (r.url.find(path + "?") == std::string::npos && r.url.size() >= path.size() &&
        r.url.compare(r.url.size() - path.size(), path.size(), path) != 0) {
      continue;  // a longer path that starts alike
    }
    out.push_back(r.method == "POST" ? formFields(r.body) : queryFields(r.url));
  }
  return out;
}

bool StudyTest::waitForRequests(const std::string& path, std::size_t count, double timeout) {
  // Settles even after a timeout, so replies already in flight are handled before the result is
  // returned.
  const bool sent = runUntil([&] { return countSentTo(path) >= count; }, timeout);
  settle();
  return sent;
}

bool StudyTest::waitForToast(const std::string& text, double timeout) {
  const bool seen = runUntil([&] { return toastShows(text); }, timeout);
  // Virtual time moves on one second whether or not the toast showed, so it is gone before the
  // next check.
  advance(1);
  return seen;
}

// Matches the text anywhere in any shown alert; unlike the other waits, it does not settle
// afterwards.
bool StudyTest::waitForAlert(const std::string& text, double timeout) {
  return runUntil(
      [&] {
        for (const auto& t : driver.alertTexts()) {
          if (t.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

// The counter is held by observers_ and by the caller. The observer is registered under the
// counter as its owner and keeps only a weak reference, so it counts only while the counter lives.
std::shared_ptr<int> StudyTest::countPosts(const std::string& name) {
  auto count = std::make_shared<int>(0);
  std::weak_ptr<int> weak = count;
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(count), name,
                                                    [weak](const NSNotification&) {
                                                      if (auto c = weak.lock()) ++*c;
                                                    });
  observers_.push_back(count);
  return count;
}

std::shared_ptr<UIViewController> StudyTest::topPushed() const { return topScreen(); }

std::shared_ptr<UIViewController> StudyTest::presented() const {
  auto app = AppDelegate::APP();
  if (!app || !app->window || !app->window->rootViewController()) return nullptr;
  return app->window->rootViewController()->presentedViewController();
}

// Example: the default 0.3 seconds gives about fifteen drain-and-sleep passes of 20 ms. Then half
// a second of virtual time passes, and one last drain handles what that time fired.
void StudyTest::settle(double seconds) {
  // Real time for replies in flight, virtual time for animations and toasts.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    NSRunLoop::main().runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  advance(0.5);
  NSRunLoop::main().runUntilIdle();
}
