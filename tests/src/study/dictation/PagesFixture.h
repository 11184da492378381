#pragma once
// The demo pupil logged in, the task-item player with the passage, writing and dictation pages
// registered, and recording stand-ins in the slots of the screens those pages open (the training
// result, the video player). Pages are reached in the player through free study, whose modules
// hold items of one code each.
#include <memory>
#include <string>
#include <vector>

#include "AccountsFixture.h"
#include "quartz/CGGeometry.h"

class KpTaskItemController;
class UINavigationController;

class PagesTest : public AccountsTest {
 protected:
  struct Opened {
    std::string slot;
    Value args;
    std::shared_ptr<bool> animated;
  };

  void SetUp() override;
  void TearDown() override;
  // The screen size for the test (set before the app starts).
  virtual CGSize screen() const { return CGSizeMake(375, 667); }

  // The player on the first item of module `code` of free-study unit `unit`, slid in.
  std::shared_ptr<KpTaskItemController> openModule(long long unit, int code);
  // The page the player shows, as its class.
  template <class T>
  std::shared_ptr<T> page(const std::shared_ptr<KpTaskItemController>& player) const;
  std::shared_ptr<UINavigationController> nav() const;
  // A POST through the app's client, waiting for its reply.
  Value post(const std::string& path, const Value& fields);
  // Lets replies in until the predicate holds.
  bool settle(const std::function<bool()>& pred, double timeout = 15);
  // Finishes animations and lets a toast go.
  void finish() { advance(1.5); }
  // Requests to exactly this path (not to longer paths that start with it).
  std::vector<SentRequest> sentExactly(const std::string& path) const;
  // The multipart field of the n-th request to the path ("" when absent).
  std::string sentField(const std::string& path, const std::string& name, std::size_t n = 0) const;

  std::vector<Opened> opened;
};

#include "study/KpTaskItemController.h"

template <class T>
std::shared_ptr<T> PagesTest::page(const std::shared_ptr<KpTaskItemController>& player) const {
  for (const auto& child : player->childViewControllers()) {
    if (auto p = std::dynamic_pointer_cast<T>(child)) return p;
  }
  return nullptr;
}
