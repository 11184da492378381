/*
 * Implements the training fixture's helpers. SetUp launches the app, logs the pupil in and records
 * the slots of three other screens. TearDown holds the base teardown until the answer sender is
 * idle. openTraining builds the screen through its slot, pushes it and runs the main loop until
 * the exam request is done. api and dbText read the demo server directly: one over HTTP with the
 * stored token, the other through a read-only SQLite connection. reveal searches the top screen's
 * view tree for a text, and revealView scrolls the nearest vertically scrollable ancestor of a
 * view.
 */
#include "TrainingFixture.h"

#include <sqlite3.h>

#include <algorithm>

#include "exam/KpZAnswerSender.h"
#include "questions/KpZTrainYueDuView.h"
#include "support/KpScreenSlots.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "training/KpTrainingScreens.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"
#include "app/AppDelegate.h"

// Finds the part whose headers carry name="…", skips to the blank line that ends them, and takes
// the text up to the next boundary. For example, 'name="a"\r\n\r\nxy\r\n--b' gives "xy". With no
// boundary after it, the rest of the body is returned.
std::string formField(const std::string& body, const std::string& name) {
  const std::string marker = "name=\"" + name + "\"";
  auto at = body.find(marker);
  if (at == std::string::npos) return {};
  auto start = body.find("\r\n\r\n", at);
  if (start == std::string::npos) return {};
  // Steps past the four characters of the blank line.
  start += 4;
  auto end = body.find("\r\n--", start);
  return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void TrainingTest::SetUp() {
  AppScreenTest::SetUp();
  launch();
  logInAsPupil();
  for (const char* name : {"KpYuPianController", "MyErrorListViewController", "DWCustomPlayerViewController"}) record(name);
}

void TrainingTest::TearDown() {
  // Gives pending sends up to 15 to finish before the base class removes the server.
  EXPECT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }, 15));
  AppScreenTest::TearDown();
}

std::shared_ptr<KpZTrainingViewController> TrainingTest::openTraining(const Value& args, bool waitForExam) {
  auto vc = std::dynamic_pointer_cast<KpZTrainingViewController>(KpScreenSlots::make("KpZTrainingViewController", args));
  if (!vc) return nullptr;
  nav()->pushViewController(vc, true);
  NSRunLoop::main().runUntilIdle();
  if (waitForExam) {
    runUntil([&] { return vc->examRequestDone; }, 20);
    // Let the push finish; a failure's toast is left on the screen.
    if (vc->testTrain()) advance(1.1);
  }
  return vc;
}

void TrainingTest::logOut() {
  nav()->popToRootViewControllerAnimated(false);
  NSNotificationCenter::defaultCenter().postNotificationName("slideaction");
  advance(0.3);
  ASSERT_TRUE(driver.tap(UILocator::text("退出登录")));
  advance(0.5);
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  advance(0.5);
}

std::shared_ptr<KpZTrainingViewController> TrainingTest::openWeeklyTest() {
  return openTraining(Value{{"type", "9"}, {"weekIndex", "1"}, {"teachingPlanId", "11"}, {"where", "xitixunlian"}});
}

Value TrainingTest::api(const std::string& method, const std::string& path, const Value& fields) {
  httplib::Client http(server->baseUrl());
  const std::string token = stringValue(NSUserDefaults::standardUserDefaults().objectForKey("token"));
  httplib::Headers headers{{"access_token", token}};
  httplib::Params params;
  for (auto it = fields.begin(); it != fields.end(); ++it) params.emplace(it.key(), stringValue(it.value()));
  // GET sends the fields as a query string; any other method posts them as a form. Both are under
  // "/api".
  httplib::Result res = method == "GET" ? http.Get("/api" + path, params, headers) : http.Post("/api" + path, headers, params);
  // No response yields a null value, and a body that is not JSON yields an empty one.
  if (!res) return nullptr;
  return parseJSON(res->body).value_or(Value());
}

std::string TrainingTest::dbText(const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(server->dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      // Only the first column of the first row is read; a NULL there leaves the result "".
      if (auto text = sqlite3_column_text(stmt, 0)) out = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
  }
  // Runs even when opening failed, so a handle that sqlite3_open_v2 handed back on error is still
  // released.
  sqlite3_close(db);
  return out;
}

std::shared_ptr<KpZTrainYueDuView> TrainingTest::pullReadingDrawerTo(double top) {
  auto reading = std::dynamic_pointer_cast<KpZTrainYueDuView>(driver.find(UILocator::className("KpZTrainYueDuView")));
  auto handle = driver.find(UILocator::label("menu_1"));
  if (!reading || !handle) return nullptr;
  // A point inside the handle, converted to window coordinates.
  const CGPoint from = handle->convertPointToView(CGPointMake(60, 18), nullptr);
  // The drag length is the gap between the wanted top and the drawer's current y. For example, top
  // 200 with the drawer at 500 drags up 300.
  driver.drag(from, CGPointMake(from.x, from.y + top - reading->buttonView->y()), 0.5, 10, true);
  finishAnimations();
  return reading;
}

bool TrainingTest::reveal(const std::string& text) {
  std::shared_ptr<UIView> found;
  std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
    if (found) return;
    // Depth-first search, in which the first match wins.
    if (v->visibleText() == text) {
      found = v;
      return;
    }
    for (const auto& sub : v->subviews()) walk(sub);
  };
  auto top = nav()->topViewController();
  if (!top) return false;
  walk(top->view());
  // The page scrollers reach below the window's edge: bring the view well inside it.
  if (found && driver.visibleRect(found).size.height >= found->bounds().size.height - 0.5) return true;
  return revealView(found, 150);
}

bool TrainingTest::revealView(const std::shared_ptr<UIView>& found, double fromTop) {
  if (!found) return false;
  // Only the innermost ancestor that can scroll vertically is moved.
  for (auto v = found->superview(); v; v = v->superview()) {
    auto scroller = std::dynamic_pointer_cast<UIScrollView>(v);
    if (!scroller || !scroller->canScrollVertically()) continue;
    const CGRect r = found->convertRectToView(found->bounds(), scroller);
    if (fromTop >= 0) {
      // Clamping keeps the offset inside the content. For example, a view at y 900 with fromTop
      // 150 gives 750, unless the maximum offset is smaller.
      const double y = std::clamp(r.origin.y - fromTop, scroller->minimumContentOffset().y, scroller->maximumContentOffset().y);
      scroller->setContentOffset(CGPointMake(scroller->contentOffset().x, y));
    } else {
      // Scrolls as little as needed, with 20 points of margin under the view.
      scroller->scrollRectToVisible(CGRectMake(0, r.origin.y, 1, r.size.height + 20), false);
    }
    break;
  }
  // Returns true even when no scrollable ancestor was found.
  return true;
}
