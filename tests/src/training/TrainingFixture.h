#pragma once
// The demo pupil logged in on the app's window, with the training screens registered and the
// slots of screens other issues build (the passage page, the wrong-question browser, the video
// player) filled with recording stand-ins. Helpers open the training screen as its openers do
// and read the demo server directly.
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "AppScreenTest.h"

class KpZTrainingViewController;
class KpZTrainYueDuView;
class UINavigationController;

// The value of one field of a multipart form body ("" when absent).
std::string formField(const std::string& body, const std::string& name);

class TrainingTest : public AppScreenTest {
 protected:
  void SetUp() override;
  // Waits for an answer still on its way (sent again under its key) before the server goes, so
  // that it never lands in the next test.
  void TearDown() override;

  // Pushes a training screen made through its slot and waits for its exam (or its failure).
  std::shared_ptr<KpZTrainingViewController> openTraining(const Value& args, bool waitForExam = true);
  // The weekly test of plan 11 week 1, which holds every kind of group and question.
  std::shared_ptr<KpZTrainingViewController> openWeeklyTest();
  // A request to the demo server with the pupil's token (GET with query, POST as a form).
  Value api(const std::string& method, const std::string& path, const Value& fields);
  // The first column of the first row of a query on the demo server's database ("" when none).
  std::string dbText(const std::string& sql);
  // Scrolls the page that holds the view with this text so that the view shows, as a person
  // would before tapping it. False when no such view exists.
  bool reveal(const std::string& text);
  // With `fromTop`, the view is scrolled to that many points below the scroller's top.
  bool revealView(const std::shared_ptr<UIView>& view, double fromTop = -1);
  // Logs the pupil out through the side menu's "退出登录", from the shell's first screen.
  void logOut();
  // Drags the reading drawer of the page shown by its handle until the drawer's top stands `top`
  // points below the reading view's top. The reading view; none when the page shows no drawer.
  std::shared_ptr<KpZTrainYueDuView> pullReadingDrawerTo(double top);
  // Finishes every pending animation and toast.
  void finishAnimations() { advance(1.1); }
};
