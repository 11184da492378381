#pragma once
// The demo pupil logged in on the app's window, with the error-book screens registered (the app
// registers them at launch) and recording stand-ins in the slots of screens built elsewhere.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppScreenTest.h"

class UINavigationController;
class UITableView;

class ErrorBookTest : public AppScreenTest {
 protected:
  void SetUp() override;

  // Opens the side menu and taps the row with this title; waits for the push.
  void openMenuRow(const std::string& title);
  // One statement on the demo server's database.
  void dbRun(const std::string& sql);
  // The visible texts of the table's rows, in row order.
  static std::vector<std::string> rowTexts(const std::shared_ptr<UITableView>& table);
};
