/*
 * Builds the fixture for the task-item player tests. SetUp runs the accounts set-up, registers the
 * study screens, and swaps the page builders for the listed module codes and the builders for two
 * screen slots with recording ones that append to pages and screens. It then logs in through the
 * driver and waits for the shell. Tests open the player with open, using week-task or free-study
 * arguments, and move it with swipe; both wait in waitReply until no item request is out. TearDown
 * removes every builder it set before clearing the records, because each builder captures the
 * fixture.
 */
#include "PlayerFixture.h"

#include <cstdlib>

#include "support/KpScreenSlots.h"
#include "foundation/NSRunLoop.h"
#include "network/KpNetwork.h"
#include "study/KpStudyScreens.h"
#include "study/KpTaskItemFallbackPage.h"
#include "uikit/UINavigationController.h"

namespace {

// Module codes whose page builders SetUp replaces and TearDown removes. A code not listed here
// keeps whatever builder KpTaskItemPages already holds.
const int kRecordedCodes[] = {1, 2, 3, 4, 6, 7, 8};
// Screen slots that get recording builders. Each make through one of them appends a MadeScreen
// holding the arguments it received.
const char* const kRecordedSlots[] = {"KpZTrainingViewController", "DWCustomPlayerViewController"};

// Turns '+' into a space and '%' plus the next two characters, read as hex, into one char. A '%'
// with fewer than two characters after it is copied as is. Example: "a%20b+c" becomes "a b c".
std::string urlDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Walks the '&'-separated pairs after the first '?' and compares decoded names; the first match
// wins. A name with no '=' yields "", and a missing name or a URL without '?' yields nullopt.
// Example: for "/x?a=1&b", "b" gives "" and "c" gives nullopt.
std::optional<std::string> queryValue(const std::string& url, const std::string& name) {
  const auto q = url.find('?');
  if (q == std::string::npos) return std::nullopt;
  std::size_t start = q + 1;
  // Letting start equal the size means a trailing '&' gives one empty pair. After the last pair,
  // start moves past the size and the loop ends.
  while (start <= url.size()) {
    std::size_t end = url.find('&', start);
    if (end == std::string::npos) end = url.size();
    const std::string pair = url.substr(start, end - start);
    const auto eq = pair.find('=');
    if (urlDecode(pair.substr(0, eq)) == name) return eq == std::string::npos ? "" : urlDecode(pair.substr(eq + 1));
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

void PlayerTest::SetUp() {
  AccountsTest::SetUp();
  KpStudyScreens::registerAll();
  for (int code : kRecordedCodes) {
    // Each builder records the code, the where argument, the record's common ids and its item
    // name, then returns a fallback page. Tests can see which pages the player asked for without
    // the real pages being built.
    KpTaskItemPages::set(code, [this, code](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
      auto page = std::make_shared<KpTaskItemFallbackPage>(KpTaskItemPages::itemName(record));
      if (code == 1) page->loadViewIfNeeded();  // as the spelling page's own initialiser does
      pages.push_back({code, where, KpTaskItemPages::commonIds(record), KpTaskItemPages::itemName(record), page});
      return std::static_pointer_cast<UIViewController>(page);
    });
  }
  for (const char* slot : kRecordedSlots) {
    KpScreenSlots::set(slot, [this, slot](const Value& args) {
      auto screen = std::make_shared<RecordingScreen>();
      screens.push_back({slot, args, screen});
      return std::static_pointer_cast<UIViewController>(screen);
    });
  }
  // The log-in form is filled only once a "token" default exists. The shell must then appear
  // within runUntil's limit of 20. The run loop is drained and the clock advanced 1.5, the same
  // step letToastGo takes.
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  NSRunLoop::main().runUntilIdle();
  advance(1.5);
}

void PlayerTest::TearDown() {
  // Builders are removed first because they capture this and push into pages and screens; none may
  // stay registered into the next test.
  for (int code : kRecordedCodes) KpTaskItemPages::remove(code);
  for (const char* slot : kRecordedSlots) KpScreenSlots::remove(slot);
  pages.clear();
  screens.clear();
  AccountsTest::TearDown();
}

std::string PlayerTest::field(const SentRequest& request, const std::string& name) {
  return queryValue(request.url, name).value_or("");
}

bool PlayerTest::hasField(const SentRequest& request, const std::string& name) {
  return queryValue(request.url, name).has_value();
}

int PlayerTest::pageSounds() const {
  int n = 0;
  // Counts every loadedUrls entry that contains "ui_page.wav".
  for (const auto& url : audio->loadedUrls()) {
    if (url.find("ui_page.wav") != std::string::npos) ++n;
  }
  return n;
}

Value PlayerTest::get(const std::string& path, const Value& fields) {
  // The reply lives behind a shared_ptr so the callback still has valid storage if the wait gives
  // up and this method returns. With no reply, the result is a default Value.
  auto reply = std::make_shared<std::optional<Value>>();
  KpNetwork::GETWithURL(path, fields, [reply](const Value& r) { *reply = r; });
  EXPECT_TRUE(runUntil([reply] { return reply->has_value(); }));
  return reply->value_or(Value());
}

Value PlayerTest::weekTasks() {
  Value reply = get("/TextBook/TeachingTaskList",
                    Value{{"TeachingPlanId", "11"}, {"WeekIndex", "1"}, {"ClassTextBookIdOrMyTextBookId", "1"}});
  // intValue is used, so a success sent as a string or a number both compare; the dump is shown on
  // failure.
  EXPECT_EQ(intValue(reply["success"]), 1) << reply.dump();
  return reply["data"];
}

std::shared_ptr<KpTaskItemController> PlayerTest::openFromWeek(std::size_t row) {
  Value task = weekTasks();
  const Value& info = task["TeachingTaskInfos"][row];
  return open(Value{{"task", task},
                    {"where", "renwuliebiao"},
                    {"teachingTaskId", info["TeachingTaskId"]},
                    {"bType", "1"},
                    {"ClassTextBookIdOrMyTextBookId", task["ClassTextBookIdOrMyTextBookId"]},
                    {"iSSuiYiXue", false}});
}

std::shared_ptr<KpTaskItemController> PlayerTest::openFree(long long unit, std::size_t row) {
  Value modules = Value::array();
  const char* names[] = {"单词拼背", "词汇", "句型", "语篇", "知识点", "写作", "其他", "听写"};
  // Module rows carry KnowledgeModule 1 to 8 in order, so row 0 picks module 1 and row 7 picks
  // module 8. The whole list goes along as dataSource.
  for (int m = 1; m <= 8; ++m) modules.push_back(Value{{"Name", names[m - 1]}, {"KnowledgeModule", m}});
  return open(Value{{"bType", "3"},
                    {"textBookUnitId", unit},
                    {"where", "suiyixue"},
                    {"knowledgeModule", modules[row]["KnowledgeModule"]},
                    {"iSSuiYiXue", true},
                    {"dataSource", modules}});
}

// Makes the screen through the KpTaskItemController slot. If the screen is of another type, or
// there is no navigation controller, an expectation fails and nullptr is returned. Otherwise the
// screen is pushed without animation, the run loop is drained so the push takes effect, and the
// first item reply is awaited.
std::shared_ptr<KpTaskItemController> PlayerTest::open(const Value& args) {
  auto screen = KpScreenSlots::make("KpTaskItemController", args);
  auto player = std::dynamic_pointer_cast<KpTaskItemController>(screen);
  EXPECT_TRUE(player);
  if (!player) return nullptr;
  auto nav = appNav();
  EXPECT_TRUE(nav);
  if (!nav) return nullptr;
  nav->pushViewController(player, false);
  NSRunLoop::main().runUntilIdle();
  waitReply(player);
  return player;
}

void PlayerTest::waitReply(const std::shared_ptr<KpTaskItemController>& player) {
  // Waits until requestOut() is false, then drains the run loop once more so work queued by the
  // reply has run.
  EXPECT_TRUE(runUntil([player] { return !player->requestOut(); }));
  NSRunLoop::main().runUntilIdle();
}

void PlayerTest::swipe(const std::shared_ptr<KpTaskItemController>& player, SwipeDirection direction) {
  // The reply is held back until the gesture has ended: the gesture moves the clock, and a page
  // arriving meanwhile would already be part-way through its slide.
  // (A test that stopped the server swipes without one.)
  if (server) server->pause();
  driver.swipe(direction, std::nullopt, 150);
  if (server) server->resume();
  waitReply(player);
}

std::vector<std::shared_ptr<UIView>> PlayerTest::tagged(const std::shared_ptr<KpTaskItemController>& player, int tag) {
  std::vector<std::shared_ptr<UIView>> out;
  // Only direct subviews are checked; a deeper view with the tag is not returned.
  for (const auto& v : player->view()->subviews()) {
    if (v->tag() == tag) out.push_back(v);
  }
  return out;
}

std::shared_ptr<UINavigationController> PlayerTest::appNav() const {
  // Yields nullptr when there is no top screen.
  auto top = topScreen();
  return top ? top->navigationController() : nullptr;
}
