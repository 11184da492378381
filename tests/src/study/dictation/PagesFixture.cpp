/*
 * Prepares each page test: it sizes the screen before the accounts fixture starts the app,
 * registers the study screens, and swaps the training-result and video slots for recorders that
 * append to `opened`. It then logs the demo pupil in through the login form and waits for the
 * shell. openModule pushes a task-item player onto the top screen's navigation controller. post,
 * settle, sentExactly and sentField drive the app's client and read back what it sent. TearDown
 * removes these slots and task-item pages before the accounts teardown.
 */
#include "PagesFixture.h"

#include <cstdlib>

#include "foundation/NSRunLoop.h"
#include "network/KpNetwork.h"
#include "study/KpStudyScreens.h"
#include "support/KpScreenSlots.h"
#include "study/KpTaskItemPages.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

namespace {

const char* const kRecordedSlots[] = {"KpZTrainResultViewController", "DWCustomPlayerViewController"};

// A screen made by a recording slot; it notes whether it came on animated.
class RecordedScreen : public UIViewController {
 public:
  // The flag is shared with the matching Opened entry, so a test can still read it after the
  // screen has appeared.
  explicit RecordedScreen(std::shared_ptr<bool> animated) : animated_(std::move(animated)) {}
  std::string className() const override { return "RecordedScreen"; }
  void viewWillAppear(bool animated) override { *animated_ = animated; }

 private:
  std::shared_ptr<bool> animated_;
};

}  // namespace

void PagesTest::SetUp() {
  // Set before AccountsTest::SetUp so the app starts at this size.
  UIScreen::mainScreen().setSize(screen());
  AccountsTest::SetUp();
  KpStudyScreens::registerAll();
  for (const char* slot : kRecordedSlots) {
    // Each screen made through a slot appends one entry, so `opened` lists the opened screens in
    // order.
    KpScreenSlots::set(slot, [this, slot](const Value& args) {
      auto animated = std::make_shared<bool>(false);
      opened.push_back({slot, args, animated});
      return std::static_pointer_cast<UIViewController>(std::make_shared<RecordedScreen>(animated));
    });
  }
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  // Login counts as done once a shell exists, waiting at most 20.
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  NSRunLoop::main().runUntilIdle();
  advance(1.5);
}

void PagesTest::TearDown() {
  for (const char* slot : kRecordedSlots) KpScreenSlots::remove(slot);
  for (int code : {4, 6, 8}) KpTaskItemPages::remove(code);
  KpScreenSlots::remove("KpYuPianController");
  opened.clear();
  AccountsTest::TearDown();
}

std::shared_ptr<UINavigationController> PagesTest::nav() const {
  auto top = topScreen();
  return top ? top->navigationController() : nullptr;
}

std::shared_ptr<KpTaskItemController> PagesTest::openModule(long long unit, int code) {
  Value modules = Value::array();
  // Modules 1 to 8 each carry KnowledgeModule equal to their number, so `code` picks exactly one
  // of them.
  for (int m = 1; m <= 8; ++m) modules.push_back(Value{{"Name", "模块" + std::to_string(m)}, {"KnowledgeModule", m}});
  auto player = std::dynamic_pointer_cast<KpTaskItemController>(KpScreenSlots::make(
      "KpTaskItemController", Value{{"bType", "3"},
                                    {"textBookUnitId", unit},
                                    {"where", "suiyixue"},
                                    {"knowledgeModule", code},
                                    {"iSSuiYiXue", true},
                                    {"dataSource", modules}}));
  EXPECT_TRUE(player);
  auto n = nav();
  EXPECT_TRUE(n);
  // After the EXPECT failures above, nullptr is returned and callers ASSERT on it.
  if (!player || !n) return nullptr;
  n->pushViewController(player, false);
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(runUntil([player] { return !player->requestOut(); }));
  NSRunLoop::main().runUntilIdle();
  finish();
  return player;
}

Value PagesTest::post(const std::string& path, const Value& fields) {
  // The callback shares ownership of the slot, so a reply that arrives after the wait still writes
  // into live storage.
  auto reply = std::make_shared<std::optional<Value>>();
  KpNetwork::POSTWithURL(path, fields, [reply](const Value& r) { *reply = r; });
  EXPECT_TRUE(runUntil([reply] { return reply->has_value(); }));
  // On timeout an empty Value is returned.
  return reply->value_or(Value());
}

bool PagesTest::settle(const std::function<bool()>& pred, double timeout) {
  return runUntil(
      [&] {
        // The run loop is drained on every poll, so queued replies are handled before pred is
        // checked.
        NSRunLoop::main().runUntilIdle();
        return pred();
      },
      timeout);
}

std::vector<SentRequest> PagesTest::sentExactly(const std::string& path) const {
  std::vector<SentRequest> out;
  for (const auto& r : sent()) {
    // Drops the query, then matches the path as a suffix: ".../SubmitStudentExaminationQuestion"
    // does not end with "/Examination/SubmitStudentExamination", so it is not counted.
    const std::string url = r.url.substr(0, r.url.find('?'));
    if (url.size() >= path.size() && url.compare(url.size() - path.size(), path.size(), path) == 0) out.push_back(r);
  }
  return out;
}

std::string PagesTest::sentField(const std::string& path, const std::string& name, std::size_t n) const {
  const auto requests = sentExactly(path);
  // An index past the last matching request yields "".
  return n < requests.size() ? multipartField(requests[n].body, name) : std::string();
}
