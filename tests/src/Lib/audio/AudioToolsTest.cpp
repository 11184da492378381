// The sound tool's players and system sounds, and the spinning audio button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Lib/audio/AudioButton.h"
#include "Lib/audio/DqAudioTool.h"
#include "Lib/audio/KpScreenSound.h"
#include "media/AVAudioPlayer.h"
#include "foundation/NSRunLoop.h"
#include "media/AudioStreamer.h"
#include "media/RecordingAudioBackend.h"
#include "support/TestEnv.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"

namespace {

// Checks that DqAudioTool keeps one streaming player per http URL and one system sound id per
// packaged file, that KpScreenSound reuses its player for the appearance sound within one backend,
// and that AudioButton draws a progress ring and spins. Before each test the fixture installs a
// fresh RecordingAudioBackend as the shared backend. It also empties the tool's static player and
// sound-id maps, disposing every id first, so nothing carries over between tests. Tests then
// inspect what that backend recorded: its streams, its loaded URLs and its journal. TearDown
// empties the players again and unsets the shared backend.
class AudioToolsTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    backend = std::make_shared<RecordingAudioBackend>();
    AudioBackend::setShared(backend);
    DqAudioTool::musicPlayers().clear();
    for (auto& [name, id] : DqAudioTool::soundIDs()) AudioServicesDisposeSystemSoundID(id);
    DqAudioTool::soundIDs().clear();
  }
  void TearDown() override {
    DqAudioTool::musicPlayers().clear();
    AudioBackend::setShared(nullptr);
    KpTest::TearDown();
  }
  std::shared_ptr<RecordingAudioBackend> backend;
};

TEST_F(AudioToolsTest, OneStreamingPlayerPerRemoteUrl) {
  EXPECT_EQ(DqAudioTool::getAudioPlayer("sounds/local.mp3"), nullptr);
  EXPECT_EQ(DqAudioTool::getAudioPlayer(""), nullptr);
  EXPECT_TRUE(DqAudioTool::musicPlayers().empty()) << "nothing kept for a text without http";

  const std::string url = "http://127.0.0.1:9/m.mp3";
  auto player = DqAudioTool::getAudioPlayer(url);
  ASSERT_TRUE(player);
  EXPECT_EQ(DqAudioTool::getAudioPlayer(url), player);
  DqAudioTool::playMusic(url);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(backend->streamForUrl(url)->isPlaying());
  DqAudioTool::pauseMusic(url);
  EXPECT_TRUE(player->isPaused());
  DqAudioTool::stopMusic(url);
  EXPECT_TRUE(DqAudioTool::musicPlayers().empty());
  EXPECT_TRUE(player->isIdle());
}

TEST_F(AudioToolsTest, SoundOfThePackageMadeOnce) {
  DqAudioTool::playSound("ui_yes.wav");
  DqAudioTool::playSound("ui_yes.wav");
  ASSERT_EQ(DqAudioTool::soundIDs().size(), 1u);
  EXPECT_EQ(backend->streamCount(), 2) << "each play sounds";
  DqAudioTool::playSound("no_such_sound.wav");
  EXPECT_EQ(DqAudioTool::soundIDs().size(), 1u);
  EXPECT_EQ(backend->streamCount(), 2);
  SystemSoundID id = DqAudioTool::soundIDs()["ui_yes.wav"];
  DqAudioTool::disposeSound("ui_yes.wav");
  EXPECT_TRUE(DqAudioTool::soundIDs().empty());
  EXPECT_EQ(AudioServicesSystemSoundPath(id), "");
}

// Every screen plays the appearance sound as it comes: loaded once, played again from its start.
TEST_F(AudioToolsTest, TheAppearanceSoundIsLoadedOnceAndPlayedAgainFromItsStart) {
  // Counts loaded URLs by their ending, so the directory a sound is loaded from does not matter.
  auto loads = [](const RecordingAudioBackend& b, const std::string& name) {
    const auto urls = b.loadedUrls();
    return std::count_if(urls.begin(), urls.end(), [&](const std::string& u) { return u.ends_with(name); });
  };
  auto first = KpScreenSound::play("ui_click_in");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isPlaying());
  // Taken before the second play, so only the journal entries of the replay are examined below.
  const auto before = backend->journal().size();
  auto again = KpScreenSound::play("ui_click_in");
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->isPlaying());
  EXPECT_EQ(loads(*backend, "ui_click_in.wav"), 1);
  const auto journal = backend->journal();
  // The cast gives the iterator a signed offset; the slice holds only the replay's entries.
  const std::vector<std::string> replay(journal.begin() + static_cast<long>(before), journal.end());
  EXPECT_NE(std::find_if(replay.begin(), replay.end(), [](const std::string& e) { return e.ends_with("seek 0"); }),
            replay.end())
      << ::testing::PrintToString(replay);
  // The replay must contain a seek to 0 and end with play, so the sound rewinds before it sounds
  // again.
  EXPECT_TRUE(replay.back().ends_with("play")) << ::testing::PrintToString(replay);

  // Other sounds get a player each.
  auto page = KpScreenSound::play("ui_page");
  ASSERT_TRUE(page);
  // Two plays of ui_page give two different players and two loads, unlike the appearance sound.
  EXPECT_NE(KpScreenSound::play("ui_page"), page);
  EXPECT_EQ(loads(*backend, "ui_page.wav"), 2);
  EXPECT_EQ(KpScreenSound::play("no_such_sound"), nullptr);

  // Another sound backend loads it anew.
  auto other = std::make_shared<RecordingAudioBackend>();
  AudioBackend::setShared(other);
  auto third = KpScreenSound::play("ui_click_in");
  ASSERT_TRUE(third);
  EXPECT_NE(third, first);
  EXPECT_EQ(loads(*other, "ui_click_in.wav"), 1);
}

// Draws the button into an image and tells whether the pixel at angle `degrees` (clockwise from
// 12 o'clock) on the middle of the ring shows the ring colour.
bool ringAt(AudioButton& button, double degrees) {
  CGRect b = button.bounds();
  UIGraphicsBeginImageContext(b.size);
  button.drawRect(b);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  double s = std::floor(std::min(b.size.width, b.size.height));
  double r = s / 2 - 5, a = (degrees - 90) * M_PI / 180;
  auto p = image->pixelAt(int(b.size.width / 2 + r * std::cos(a)), int(b.size.height / 2 + r * std::sin(a)));
  return p.g > 200 && p.r < 160 && p.b < 160 && p.a > 200;
}

// Progress 0 draws nothing at 45 degrees. Progress 0.25 covers 12 to 3 o'clock, so 45 is lit while
// 135 and 315 are not. Progress 1.0 closes the ring and lights 315.
TEST_F(AudioToolsTest, ButtonDrawsItsProgressAsARing) {
  auto button = AudioButton::initWithFrame(CGRectMake(0, 0, 60, 60));
  button->image = nullptr;  // only the ring
  EXPECT_FALSE(ringAt(*button, 45));
  button->setProgress(0.25);
  EXPECT_TRUE(ringAt(*button, 45));
  EXPECT_FALSE(ringAt(*button, 135));
  EXPECT_FALSE(ringAt(*button, 315));
  button->setProgress(1.0);
  EXPECT_TRUE(ringAt(*button, 315));
}

TEST_F(AudioToolsTest, ButtonSpinsUntilStopped) {
  auto button = AudioButton::initWithFrame(CGRectMake(0, 0, 60, 40));
  button->startSpin();
  auto spinner = button->loadingView();
  ASSERT_TRUE(spinner);
  EXPECT_FALSE(spinner->isHidden());
  // The spinner is inset 3 points on every side: a 60 by 40 frame gives 3, 3, 54, 34. Meanwhile
  // the ring is hidden with alpha 0.
  EXPECT_EQ(spinner->frame(), CGRectMake(3, 3, 54, 34));
  EXPECT_EQ(button->ringAlpha(), 0);
  EXPECT_TRUE(spinner->layer()->animationForKey("rotationAnimation"));
  advance(2.5);
  // After 2.5 s the rotation animation is still present, so each finished turn starts another.
  EXPECT_TRUE(spinner->layer()->animationForKey("rotationAnimation")) << "a finished turn starts the next";
  button->stopSpin();
  advance(2.5);
  EXPECT_FALSE(spinner->layer()->animationForKey("rotationAnimation"));
  EXPECT_TRUE(spinner->isHidden());
  // Once stopped, the spinner is hidden and the ring returns to full green at full alpha.
  EXPECT_DOUBLE_EQ(button->ringGreen(), 1.0);
  EXPECT_DOUBLE_EQ(button->ringAlpha(), 1.0);
}

}  // namespace
