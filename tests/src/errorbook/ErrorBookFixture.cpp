/*
 * Brings the app to a logged-in pupil before every test and gives the tests three helpers: opening
 * a side-menu row, running SQL on the demo server's database, and reading the visible text of
 * every row in a table. SetUp must run first, because the helpers tap through the launched app and
 * reach the server it started.
 */
#include "ErrorBookFixture.h"

#include <sqlite3.h>

#include "app/AppDelegate.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "support/KpScreenSlots.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

void ErrorBookTest::SetUp() {
  // The base setup runs first, then launch and log-in in that order. The one-second advance lets
  // the log-in toast disappear so it cannot hide the first tap.
  AppScreenTest::SetUp();
  launch();
  logInAsPupil();
  advance(1);  // the log-in toast goes
  // Recording the player's slot means a tap that opens it shows up in `opened` instead of pushing
  // a screen.
  record("DWCustomPlayerViewController");
}

void ErrorBookTest::openMenuRow(const std::string& title) {
  // Posting "slideaction" slides the menu open. The 0.3 wait lets the rows come into place before
  // the tap.
  NSNotificationCenter::defaultCenter().postNotificationName("slideaction");
  advance(0.3);
  ASSERT_TRUE(driver.tap(UILocator::text(title))) << title;
  NSRunLoop::main().runUntilIdle();
  advance(0.5);
}

void ErrorBookTest::dbRun(const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(server->dbPath().c_str(), &db), SQLITE_OK);
  // A five-second busy timeout lets the statement wait while the server holds the database.
  sqlite3_busy_timeout(db, 5000);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::vector<std::string> ErrorBookTest::rowTexts(const std::shared_ptr<UITableView>& table) {
  std::vector<std::string> out;
  for (long s = 0; s < table->numberOfSections(); ++s) {
    for (long r = 0; r < table->numberOfRowsInSection(s); ++r) {
      const NSIndexPath ip = NSIndexPath::indexPathForRow(r, s);
      // Each row is scrolled into view and laid out before its cell is read. A row with no cell
      // still adds an empty string, so the output always has one entry per row.
      table->scrollToRowAtIndexPath(ip, UITableViewScrollPosition::None, false);
      table->layoutIfNeeded();
      auto cell = table->cellForRowAtIndexPath(ip);
      std::string text;
      std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
        const std::string t = v->visibleText();
        if (!t.empty()) text += (text.empty() ? "" : " ") + t;
        for (const auto& sub : v->subviews()) walk(sub);
      };
      if (cell) walk(cell);
      out.push_back(text);
    }
  }
  return out;
}
