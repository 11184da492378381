#pragma once
// The demo pupil logged in against the demo server, the task-item player's screens registered,
// recording builders in the video and training slots and recording pages for the module codes
// whose pages come with the exercise pages.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountsFixture.h"
#include "study/KpTaskItemController.h"
#include "study/KpTaskItemPages.h"

class UINavigationController;

// A page the recording factories made.
struct MadePage {
  int code = 0;
  std::optional<std::string> where;
  KpTaskItemIds ids;
  std::string name;
  std::shared_ptr<UIViewController> page;
};

// A screen a recording slot made; it notes whether it came on screen animated.
class RecordingScreen : public UIViewController {
 public:
  std::string className() const override { return "RecordingScreen"; }
  void viewWillAppear(bool animated) override { appearedAnimated = animated; }
  std::optional<bool> appearedAnimated;
};
struct MadeScreen {
  std::string slot;
  Value args;
  std::shared_ptr<RecordingScreen> screen;
};

class PlayerTest : public AccountsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The value of a query field of a GET ("" when absent), and whether it is there at all.
  static std::string field(const SentRequest& request, const std::string& name);
  static bool hasField(const SentRequest& request, const std::string& name);
  std::vector<SentRequest> itemRequests() const { return sentTo("/TextBook/TeachingTaskItem"); }
  std::vector<SentRequest> footPrints() const { return sentTo("/TeachingTask/TeachingTaskItemFootPrint"); }
  // How often the page sound has been played.
  int pageSounds() const;

  // A GET through the app's client, waiting for its reply.
  Value get(const std::string& path, const Value& fields);
  // The class's week 1 task list (owner 1), as the week task list holds it.
  Value weekTasks();
  // The player as the week task list opens it for the task of row `row`.
  std::shared_ptr<KpTaskItemController> openFromWeek(std::size_t row);
  // The player as the knowledge-module list of unit `unit` opens it for module row `row`.
  std::shared_ptr<KpTaskItemController> openFree(long long unit, std::size_t row);
  // Pushes a screen made by the player's slot and waits for the first reply.
  std::shared_ptr<KpTaskItemController> open(const Value& args);
  // Waits until no item request is out and its reply's effects have run.
  void waitReply(const std::shared_ptr<KpTaskItemController>& player);
  // A swipe over the player; waits for the reply when one was sent.
  void swipe(const std::shared_ptr<KpTaskItemController>& player, SwipeDirection direction);
  // Lets a toast go, so that the next touch reaches the screen.
  void letToastGo() { advance(1.5); }

  // Direct subviews of the player's view with the tag.
  static std::vector<std::shared_ptr<UIView>> tagged(const std::shared_ptr<KpTaskItemController>& player, int tag);
  std::shared_ptr<UINavigationController> appNav() const;

  std::vector<MadePage> pages;
  std::vector<MadeScreen> screens;
};
