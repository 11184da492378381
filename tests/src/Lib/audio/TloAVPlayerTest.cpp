// The listen player over the recording backend: it plays at once, follows its item's status,
// ends with `ob` 0, can be heard again, and lets go of its observers safely.
#include <gtest/gtest.h>

#include "Lib/audio/TloAVPlayer.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "media/AVPlayer.h"
#include "media/RecordingAudioBackend.h"
#include "support/TestEnv.h"

namespace {

// Tests TloAVPlayer over a RecordingAudioBackend that is installed for each test. They fire the
// stream's ready, failed and ended events and drain the main run loop before checking, since that
// is how each test lets the player react. The checks cover the initial ob, end and volume values,
// the status observer's add and removal, rewinding on a restart after the end, and pausing without
// a seek. They also cover the mm:ss text, the playlist index wrapping both ways, and the
// per-second progress delegate that also applies the volume. Destroying the player after
// removeAllNotice leaves the item unobserved, and later stream events do nothing.
class TloAVPlayerTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    backend = std::make_shared<RecordingAudioBackend>();
    AudioBackend::setShared(backend);
  }
  void TearDown() override {
    AudioBackend::setShared(nullptr);
    KpTest::TearDown();
  }
  void drain() { NSRunLoop::main().runUntilIdle(); }
  std::shared_ptr<RecordingAudioBackend> backend;
  const std::string url = "http://127.0.0.1:9/listen/passage.mp3";
};

TEST_F(TloAVPlayerTest, PlaysAtOnceThenReadyThenEnd) {
  auto player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 10, 10), url);
  auto stream = backend->streamForUrl(url);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->isPlaying()) << "sound starts without startPlay";
  // A freshly made single-URL player starts with ob 1, end 0 and volume 0.5.
  EXPECT_EQ(player->ob, 1);
  EXPECT_EQ(player->end, 0);
  EXPECT_DOUBLE_EQ(player->volume, 0.5);

  stream->fireReady(4);
  drain();
  EXPECT_TRUE(Log::shared().contains("准备完毕，可以播放"));
  // Ready adds exactly one status observer on the item; ended takes it off again.
  EXPECT_EQ(player->songItem->observationCount("status"), 1u);

  stream->fireEnded();
  drain();
  EXPECT_EQ(player->ob, 0);
  EXPECT_EQ(player->end, 0);
  EXPECT_EQ(player->songItem->observationCount("status"), 0u);
  // Owners only remove the observers while ob is 1, but doing it now is harmless, twice too.
  player->removeAllNotice();
  player->removeAllNotice();

  // Started again after the end, the clip plays from the beginning.
  player->startPlay();
  auto actions = stream->actions();
  ASSERT_GE(actions.size(), 2u);
  // Restart after the end: the last two stream actions are a seek to 0, then play.
  EXPECT_EQ(actions[actions.size() - 2], "seek 0");
  EXPECT_EQ(actions.back(), "play");
  EXPECT_TRUE(stream->isPlaying());
}

TEST_F(TloAVPlayerTest, PauseAndResumeWithoutRewinding) {
  auto player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 10, 10), url);
  auto stream = backend->streamForUrl(url);
  stream->fireReady(4);
  drain();
  player->puasePlay();
  EXPECT_FALSE(stream->isPlaying());
  player->startPlay();
  EXPECT_TRUE(stream->isPlaying());
  EXPECT_EQ(stream->actions().back(), "play");
  // rfind with position 0 tests for a prefix, so no action may begin with seek: pause and resume
  // keep the position.
  for (const auto& a : stream->actions()) EXPECT_NE(a.rfind("seek", 0), 0u) << a;
}

TEST_F(TloAVPlayerTest, FailureOnlyLogs) {
  auto player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 10, 10), url);
  backend->streamForUrl(url)->fireFailed();
  drain();
  EXPECT_TRUE(Log::shared().contains("加载失败，网络或者服务器出现问题"));
  // A failed item only writes the log and leaves ob at 1.
  EXPECT_EQ(player->ob, 1);
}

TEST_F(TloAVPlayerTest, DestructionRemovesTheObservers) {
  auto player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 10, 10), url);
  auto stream = backend->streamForUrl(url);
  stream->fireReady(4);
  drain();
  // The item is kept so that its observers can still be counted after the player is gone.
  auto item = player->songItem;
  player->removeAllNotice();
  player.reset();
  EXPECT_EQ(item->observationCount("status"), 0u);
  stream->fireEnded();  // nobody is told, nothing breaks
  drain();
}

TEST_F(TloAVPlayerTest, FormatTime) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {59.9f, "00:59"}, {61, "01:01"}, {3600, "60:00"}, {3725, "62:05"}};
  for (const auto& c : cases) EXPECT_EQ(TloAVPlayer::formatTime(c.seconds), c.text) << c.seconds;
}

TEST_F(TloAVPlayerTest, PlaylistWrapsBothWays) {
  auto player = TloAVPlayer::initWithFrame_andSongUrlArr(CGRectMake(0, 0, 10, 10), url);
  // A playlist player starts with ob 0, unlike the single-URL one.
  EXPECT_EQ(player->ob, 0);
  player->songArr = {"http://127.0.0.1:9/0.mp3", "http://127.0.0.1:9/1.mp3", "http://127.0.0.1:9/2.mp3"};
  // Index 2 is the last of three, so nextSong wraps to 0 and plays songArr[0]; lastSong from 0
  // wraps back to 2.
  player->tapCount = 2;
  player->nextSong();
  EXPECT_EQ(player->tapCount, 0);
  EXPECT_EQ(player->songItem->url(), player->songArr[0]);
  EXPECT_TRUE(backend->streamForUrl(player->songArr[0])->isPlaying());
  player->lastSong();
  EXPECT_EQ(player->tapCount, 2);
  EXPECT_TRUE(backend->streamForUrl(player->songArr[2])->isPlaying());
  auto first = backend->streamForUrl(player->songArr[0]);
  // The stream for index 0 is either gone or stopped once index 2 plays.
  EXPECT_TRUE(!first || !first->isPlaying());
  EXPECT_TRUE(Log::shared().contains("当前播放第2首歌"));
}

struct Progress : TloAVPlayerDelegate {
  std::vector<std::string> lines;
  // Records each callback as current/total, then the progress truncated to whole percent, then the
  // index.
  void getSongCurrentTime(const std::string& current, const std::string& total, double progress, long index) override {
    lines.push_back(current + "/" + total + " " + std::to_string(int(progress * 100)) + " " + std::to_string(index));
  }
};

TEST_F(TloAVPlayerTest, ProgressCallbackEverySecondAppliesTheVolume) {
  auto player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 10, 10), url);
  auto stream = backend->streamForUrl(url);
  stream->fireReady(80);
  drain();
  auto progress = std::make_shared<Progress>();
  player->delegate = progress;
  player->volume = 0.8;
  player->addTimeObserve();
  stream->setPosition(20);
  advance(1.0);
  // Ready with 80 s and position 20 gives 20/80 = 0.25, so 25, shown as 00:20/01:20 for index 0.
  ASSERT_EQ(progress->lines, std::vector<std::string>{"00:20/01:20 25 0"});
  // The volume set on the player reaches the stream at the tick.
  EXPECT_NEAR(stream->volume(), 0.8, 1e-6);
  player->removeTimeObserver();
  // Removing the time observer a second time is tolerated, and 3 s later no line has been added.
  player->removeTimeObserver();
  advance(3.0);
  EXPECT_EQ(progress->lines.size(), 1u);
}

TEST_F(TloAVPlayerTest, ProgressCanBeFollowedAgainAfterThePlayerIsMadeAnew) {
  auto player = TloAVPlayer::initWithFrame_andSongUrlIMG(CGRectMake(0, 0, 10, 10), url);
  backend->streamForUrl(url)->fireReady(80);
  drain();
  auto progress = std::make_shared<Progress>();
  player->delegate = progress;
  player->addTimeObserve();
  // A finished clip tapped again gets a new player; following its progress must work again.
  player->end = 2;
  player->soundClicks(nullptr);
  // Looked up again after soundClicks, so this is the stream the new player drives.
  auto stream = backend->streamForUrl(url);
  stream->fireReady(80);
  drain();
  player->addTimeObserve();
  stream->setPosition(10);
  advance(1.0);
  // 10/80 = 0.125 truncates to 12. Exactly one line means only one observer reports after the
  // player is rebuilt.
  EXPECT_EQ(progress->lines, std::vector<std::string>{"00:10/01:20 12 0"});
}

}  // namespace
