#pragma once
// The app launched against the demo server and logged in as a pupil, standing on the shell. The
// slots of screens other parts of the app build are filled with recording builders: each records
// the arguments it was opened with and gives a plain screen.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "StudyApi.h"

class Kp_PlanStudyController;
class UIViewController;

struct OpenedSlot {
  std::string className;
  Value args;
};

class StudyTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Launches, logs in through the log-in screen and waits for the shell.
  void logIn(const std::string& mobile = "13800000001", const std::string& userName = "xiaoming");
  std::shared_ptr<UIViewController> firstTab() const;
  std::shared_ptr<Kp_PlanStudyController> plan() const;
  // Waits until the plan home shows its owners.
  void waitForPlan();

  // The fields of the requests to a path, in order (query of a GET, form of a POST).
  std::vector<std::map<std::string, std::string>> fieldsSentTo(const std::string& path) const;
  std::size_t countSentTo(const std::string& path) const { return fieldsSentTo(path).size(); }
  // Waits until at least `count` requests to the path went out and their replies were handled.
  bool waitForRequests(const std::string& path, std::size_t count, double timeout = 15);
  // Waits for a toast containing the text, then lets it go.
  bool waitForToast(const std::string& text, double timeout = 15);
  bool waitForAlert(const std::string& text, double timeout = 15);
  // Counts the posts of a notification from now on.
  std::shared_ptr<int> countPosts(const std::string& name);
  std::shared_ptr<UIViewController> topPushed() const;
  // The screen presented over the window's root, or null.
  std::shared_ptr<UIViewController> presented() const;
  // Pumps until the main queue and the network are quiet for a moment.
  void settle(double seconds = 0.3);

  std::vector<OpenedSlot> opened;
  std::unique_ptr<StudyApi> api;

 private:
  std::vector<std::shared_ptr<int>> observers_;
};
