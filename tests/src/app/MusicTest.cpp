// Background music of the main tab screen, with the recording audio backend.
#include <fstream>

#include "AppFixture.h"
#include "app/AppDelegate.h"
#include "app/Kp_MainController.h"
#include "Lib/audio/KpPlaylist.h"
#include "foundation/NSBundle.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "uikit/UIButton.h"
#include "uikit/UIWindow.h"

namespace {
void post(const char* name) { NSNotificationCenter::defaultCenter().postNotificationName(name); }
}  // namespace

class MusicTest : public AppTest {
 protected:
  // A main tab screen on screen, as the shell shows it.
  void show() {
    window = UIWindow::create();
    main = std::make_shared<Kp_MainController>();
    window->setRootViewController(main);
    window->makeKeyAndVisible();
    NSRunLoop::main().runUntilIdle();
  }
  void switchMusic(const char* on) {
    NSUserDefaults::standardUserDefaults().setObject(on, "switchs");
    post("modifyaudioplay");
  }
  // The music stream now playing (interface sounds left out), or null.
  std::shared_ptr<RecordingAudioStream> musicStream() {
    std::shared_ptr<RecordingAudioStream> found;
    for (const auto& stream : audio->playingStreams()) {
      if (trackOf(stream).rfind("ui_", 0) != 0) found = stream;
    }
    return found;
  }
  static std::string trackOf(const std::shared_ptr<RecordingAudioStream>& stream) {
    for (const auto& a : stream->actions()) {
      if (a.rfind("load ", 0) == 0) return a.substr(a.find_last_of('/') + 1);
    }
    return "";
  }
  // The track now playing ("" when none).
  std::string playing() {
    auto stream = musicStream();
    return stream ? trackOf(stream) : "";
  }
  void endTrack() {
    auto stream = musicStream();
    ASSERT_TRUE(stream);
    stream->fireEnded();
    NSRunLoop::main().runUntilIdle();
  }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<Kp_MainController> main;
};

TEST_F(MusicTest, SwitchOffPlaysNothingAndSelectsTheHiddenButton) {
  for (const char* value : {"0", "yes", ""}) {
    SCOPED_TRACE(value);
    NSUserDefaults::standardUserDefaults().setObject(value, "switchs");
    show();
    EXPECT_EQ(playing(), "");
    EXPECT_TRUE(main->audioButton->isSelected());
    EXPECT_TRUE(main->audioButton->isHidden());
    post("audioplay");
    EXPECT_EQ(playing(), "");
  }
}

TEST_F(MusicTest, SwitchOnPlaysTheListInOrderAndWraps) {
  show();
  switchMusic("1");
  EXPECT_EQ(playing(), "music_1.wav");
  EXPECT_DOUBLE_EQ(musicStream()->volume(), 0.5);
  EXPECT_FALSE(main->audioButton->isSelected());
  endTrack();
  EXPECT_EQ(playing(), "music_2.wav");
  endTrack();
  EXPECT_EQ(playing(), "music_1.wav");
  EXPECT_EQ(Kp_MainController::page, 0);

  // A new main tab screen goes on with the playlist where the process is.
  endTrack();
  ASSERT_EQ(Kp_MainController::page, 1);
  show();
  EXPECT_EQ(playing(), "music_2.wav");
}

TEST_F(MusicTest, StopResumeAndPauseFollowTheNotifications) {
  show();
  switchMusic("1");
  post("audiostop");
  EXPECT_EQ(playing(), "");
  post("audioplay");
  EXPECT_EQ(playing(), "music_1.wav");

  post("audiopause");
  EXPECT_EQ(playing(), "");
  EXPECT_TRUE(main->needsToResume);
  post("audiostop");  // stopping paused music leaves the pause as it was
  EXPECT_TRUE(main->needsToResume);

  // Resuming ends the pause, so the next lesson clip pauses the music again.
  post("audioplay");
  EXPECT_EQ(playing(), "music_1.wav");
  EXPECT_FALSE(main->needsToResume);
  post("audiopause");
  EXPECT_EQ(playing(), "");
  EXPECT_TRUE(main->needsToResume);

  // Coming on screen again restarts the paused track from its beginning.
  main->beginAppearanceTransition(false, false);
  main->endAppearanceTransition();
  main->beginAppearanceTransition(true, false);
  main->endAppearanceTransition();
  EXPECT_EQ(playing(), "music_1.wav");
  EXPECT_FALSE(main->needsToResume);
  const auto actions = musicStream()->actions();
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "pause"), 0);

  switchMusic("0");
  EXPECT_EQ(playing(), "");
  EXPECT_TRUE(main->audioButton->isSelected());
}

TEST_F(MusicTest, AnEmptyOrMissingPlaylistPlaysNothing) {
  TempDir package;
  NSBundle::mainBundle().setResourcePath(package.path());
  NSUserDefaults::standardUserDefaults().setObject("1", "switchs");
  show();  // no list at all
  EXPECT_EQ(playing(), "");
  { std::ofstream(package.file("music.plist")) << "<plist version=\"1.0\"><array></array></plist>"; }
  main->HuoQuWenJian();
  main->nextButtonAct();
  EXPECT_EQ(playing(), "");
  // A position past the end of a shorter list starts again at its first track.
  { std::ofstream(package.file("music.plist")) << "<plist><array><string>one.wav</string></array></plist>"; }
  { std::ofstream(package.file("one.wav")) << "RIFF"; }
  Kp_MainController::page = 5;
  main->HuoQuWenJian();
  EXPECT_EQ(Kp_MainController::page, 0);
  EXPECT_EQ(playing(), "one.wav");
  NSBundle::mainBundle().setResourcePath("");
}

// The playlist is read by a plain scan: a megabyte of entries, entities and stray mark-up is read
// whole, and the main tab screen plays from it.
TEST_F(MusicTest, AMegabytePlaylistIsReadWhole) {
  TempDir package;
  NSBundle::mainBundle().setResourcePath(package.path());
  const std::string longName(1 << 20, 'a');
  std::string entries;
  for (int i = 0; i < 20000; ++i) entries += "<string>t" + std::to_string(i) + "&amp;&lt;.wav</string>";
  {
    std::ofstream(package.file("music.plist"))
        << "<plist><array><string>one.wav</string><string>" << longName << "</string>"
        << "<string>in<b>side</b></string>" << entries << std::string(1 << 20, '&') << "<string>"
        << std::string(1 << 20, '<') << "</array></plist>";
  }
  { std::ofstream(package.file("one.wav")) << "RIFF"; }
  const auto names = KpPlaylist::read("music");
  ASSERT_EQ(names.size(), 20002u);
  EXPECT_EQ(names[0], "one.wav");
  EXPECT_EQ(names[1], longName);
  EXPECT_EQ(names[2], "t0&<.wav");
  EXPECT_EQ(names.back(), "t19999&<.wav");

  NSUserDefaults::standardUserDefaults().setObject("1", "switchs");
  Kp_MainController::page = 0;
  show();
  EXPECT_EQ(playing(), "one.wav");
  NSBundle::mainBundle().setResourcePath("");
}
