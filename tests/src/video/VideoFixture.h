#pragma once
// The demo pupil logged in on a 320 x 568 phone, the recording media backend, and helpers that
// open the video screens as their openers do. The test-training slot is recorded.
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"

class DWCustomPlayerViewController;
class RecordingAudioStream;
class UINavigationController;

struct OpenedSlot {
  std::string className;
  Value args;
};

class VideoTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<UINavigationController> nav() const;
  // Pushes the player made through its slot (unanimated, as most openers do); with `waitForPlay`
  // waits until the play information has arrived and the first stream was loaded.
  std::shared_ptr<DWCustomPlayerViewController> openPlayer(const Value& args, bool waitForPlay = true);
  // Lets replies in and the virtual clock run in small steps until the predicate holds.
  bool settle(const std::function<bool()>& pred, double timeout = 15);
  // Lets replies in for `seconds` of real time, expecting nothing.
  void pump(double seconds);
  // The clips loaded so far (not the interface sounds), in order.
  std::vector<std::string> videoLoads() const;
  // The newest live stream that loaded a URL ending in `suffix`.
  std::shared_ptr<RecordingAudioStream> streamEndingWith(const std::string& suffix) const;
  // The phone, portrait (set before SetUp runs).
  CGSize screenSize{320, 568};
  // Notification names posted since SetUp, in order.
  std::vector<std::string> posted;
  std::vector<OpenedSlot> opened;

 private:
  std::shared_ptr<void> postWatch_;
};
