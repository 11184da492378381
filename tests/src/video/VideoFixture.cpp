/*
 * Prepares each video test as the logged-in demo pupil on the set screen size. The training
 * screen's slot is replaced by a recorder, and names of posted notifications starting with "audio"
 * are collected. The helpers then drive the run loop: settle moves the virtual clock in small
 * steps, and pump waits real time. openPlayer builds the player through its slot, pushes it and
 * waits for the first clip load. videoLoads and streamEndingWith read the loaded clips and streams
 * back from the recording backend.
 */
#include "VideoFixture.h"

#include <chrono>

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "app/AppDelegate.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "support/KpScreenSlots.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

void VideoTest::SetUp() {
  AppTest::SetUp();
  // The size is applied before launch, so the app lays out its first screens for it.
  UIScreen::mainScreen().setSize(screenSize);
  launch();
  logInAsPupil();
  advance(1.1);  // the log-in toast goes
  // The slot returns an empty titled controller. Tests can then check what was opened and with
  // which arguments without building the real training screen.
  KpScreenSlots::set("KpZTrainingViewController", [this](const Value& args) {
    opened.push_back({"KpZTrainingViewController", args});
    auto vc = std::make_shared<UIViewController>();
    vc->setTitle("KpZTrainingViewController");
    return vc;
  });
  // Registered with an empty name and no sender, then filtered here by the "audio" prefix.
  postWatch_ = NSNotificationCenter::defaultCenter().addObserverForName("", nullptr, [this](const NSNotification& n) {
    if (n.name.rfind("audio", 0) == 0) posted.push_back(n.name);
  });
}

void VideoTest::TearDown() {
  postWatch_.reset();
  AppTest::TearDown();
}

std::shared_ptr<UINavigationController> VideoTest::nav() const {
  auto app = AppDelegate::APP();
  // Null when there is no app or the window's root is not a navigation controller.
  return app ? std::dynamic_pointer_cast<UINavigationController>(app->window->rootViewController()) : nullptr;
}

bool VideoTest::settle(const std::function<bool()>& pred, double timeout) {
  return runUntil(
      [&] {
        // The virtual clock moves 0.05 s before each check, so timers fire in small steps while
        // replies arrive.
        advance(0.05);
        return pred();
      },
      timeout);
}

std::vector<std::string> VideoTest::videoLoads() const {
  std::vector<std::string> out;
  for (const auto& url : audio->loadedUrls()) {
    if (url.find("/media/video/") != std::string::npos) out.push_back(url);
  }
  return out;
}

void VideoTest::pump(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Ends on the real clock. The run loop's own limit is five seconds beyond that, so it never cuts
  // the wait short.
  runUntil([&] { return std::chrono::steady_clock::now() >= end; }, seconds + 5);
}

std::shared_ptr<RecordingAudioStream> VideoTest::streamEndingWith(const std::string& suffix) const {
  const auto streams = audio->streams();
  // Walks from newest to oldest, so the latest matching stream is returned. The size check keeps
  // `compare` in range.
  for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
    const auto& s = *it;
    const std::string& url = s->url();
    if (url.size() >= suffix.size() && url.compare(url.size() - suffix.size(), suffix.size(), suffix) == 0) return s;
  }
  return nullptr;
}

std::shared_ptr<DWCustomPlayerViewController> VideoTest::openPlayer(const Value& args, bool waitForPlay) {
  auto player = std::dynamic_pointer_cast<DWCustomPlayerViewController>(KpScreenSlots::make("DWCustomPlayerViewController", args));
  if (!player) return nullptr;
  player->hidesBottomBarWhenPushed = true;
  // Counted before the push: a quick reply may already have loaded the clip by the time the
  // push has settled.
  const std::size_t before = videoLoads().size();
  nav()->pushViewController(player, false);
  NSRunLoop::main().runUntilIdle();
  if (waitForPlay) {
    // Waits up to 20 s for a clip load beyond those counted before the push.
    runUntil([&] { return videoLoads().size() > before; }, 20);
    NSRunLoop::main().runUntilIdle();
  }
  return player;
}
