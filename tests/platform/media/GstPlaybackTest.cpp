// The real GStreamer path, into a null sink that keeps real timing: a sound of the app package
// plays to its end, and word audio of the demo server streams to its end.
#include <gtest/gtest.h>
#include <gst/gst.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "media/AVAudioPlayer.h"
#include "media/AVPlayer.h"
#include "media/GstAudioBackend.h"
#include "media/GstAudioStream.h"
#include "media/MPMoviePlayerController.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

namespace {

class GstPlaybackTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    ::setenv("KP_AUDIO_SINK", "fakesink", 1);
    AudioBackend::setShared(std::make_shared<GstAudioBackend>());
    // Timers of the players run on the real clock here: the sound plays in real time.
    NSRunLoop::main().setClock(std::make_shared<RealClock>());
  }
  void TearDown() override {
    GstAudioStream::dropKeptPipelines();
    AudioBackend::setShared(nullptr);
    KpTest::TearDown();
  }
  std::string packageSound(const std::string& name) {
    auto path = NSBundle::mainBundle().pathForResource(name, "wav");
    EXPECT_TRUE(path) << name << ".wav is not in the app package";
    return path.value_or("");
  }
  // Plays a new player of the sound to its end; the real seconds it took, negative when it did
  // not finish well.
  double playToEnd(const std::string& path, float volume = 1.0f);
};

struct Finished : AVAudioPlayerDelegate {
  int count = 0;
  bool ok = false;
  void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool successfully) override {
    ++count;
    ok = successfully;
  }
};

TEST_F(GstPlaybackTest, PackageSoundPlaysToItsEnd) {
  auto player = AVAudioPlayer::initWithContentsOfURL(packageSound("ui_yes"));
  ASSERT_TRUE(player);
  EXPECT_GT(player->duration(), 0.2);
  EXPECT_LT(player->duration(), 0.5);
  auto delegate = std::make_shared<Finished>();
  player->delegate = delegate;
  player->setVolume(1.0);
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(runUntil([&] { return delegate->count > 0; }, 20));
  EXPECT_TRUE(delegate->ok);
  EXPECT_FALSE(player->isPlaying());
  // A finished player plays again from the start.
  ASSERT_TRUE(player->play());
  ASSERT_TRUE(runUntil([&] { return delegate->count > 1; }, 20));
}

// A screen's sound is made and played at once, before its pipeline exists (pipelines are made
// off the main thread): it still plays to its end. A player let go of before its pipeline was
// made leaves nothing playing.
TEST_F(GstPlaybackTest, SoundPlayedAsSoonAsItIsMadePlaysToItsEnd) {
  auto player = AVAudioPlayer::initWithContentsOfURL(packageSound("ui_click_in"));
  ASSERT_TRUE(player);
  auto delegate = std::make_shared<Finished>();
  player->delegate = delegate;
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(runUntil([&] { return delegate->count > 0; }, 20));
  EXPECT_TRUE(delegate->ok);

  for (int i = 0; i < 5; ++i) {
    auto gone = AVAudioPlayer::initWithContentsOfURL(packageSound("ui_yes"));
    ASSERT_TRUE(gone);
    gone->play();
  }
  auto last = AVAudioPlayer::initWithContentsOfURL(packageSound("ui_no"));
  ASSERT_TRUE(last);
  EXPECT_GT(last->duration(), 0);
}

double GstPlaybackTest::playToEnd(const std::string& path, float volume) {
  auto player = AVAudioPlayer::initWithContentsOfURL(path);
  if (!player) return -1;
  auto delegate = std::make_shared<Finished>();
  player->delegate = delegate;
  player->setVolume(volume);
  const auto start = std::chrono::steady_clock::now();
  player->play();
  if (!runUntil([&] { return delegate->count > 0; }, 20) || !delegate->ok) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A sound played again takes up the pipeline its last play left ready, and plays from its start
// to its end each time: after a play that ended, after one let go of halfway, and beside a play of
// the same sound still going.
TEST_F(GstPlaybackTest, ASoundPlayedAgainPlaysWholeFromItsKeptPipeline) {
  const std::string click = packageSound("ui_click_in");
  double length = 0;
  {
    auto probe = AVAudioPlayer::initWithContentsOfURL(click);
    ASSERT_TRUE(probe);
    length = probe->duration();
  }
  ASSERT_GT(length, 0.05);
  GstAudioStream::dropKeptPipelines();

  for (int play = 0; play < 3; ++play) {
    const double took = playToEnd(click, play == 1 ? 0.3f : 1.0f);
    ASSERT_GE(took, 0) << "play " << play;
    EXPECT_GE(took, length * 0.8) << "play " << play << " did not play whole";
    EXPECT_EQ(GstAudioStream::keptCount(), 1u) << "play " << play;
  }
  {
    auto taken = AVAudioPlayer::initWithContentsOfURL(click);
    ASSERT_TRUE(taken);
    EXPECT_EQ(GstAudioStream::keptCount(), 0u);  // the new player plays from the kept pipeline
  }

  // Let go of while it plays: the next play still starts from its beginning.
  {
    auto cut = AVAudioPlayer::initWithContentsOfURL(click);
    ASSERT_TRUE(cut);
    cut->play();
    NSRunLoop::main().runUntil([&] { return cut->currentTime() > length / 3 || !cut->isPlaying(); }, 5);
  }
  const double afterCut = playToEnd(click);
  ASSERT_GE(afterCut, 0);
  EXPECT_GE(afterCut, length * 0.8);

  // Two plays of the sound at once both play to their end.
  auto first = AVAudioPlayer::initWithContentsOfURL(click);
  auto second = AVAudioPlayer::initWithContentsOfURL(click);
  ASSERT_TRUE(first && second);
  auto one = std::make_shared<Finished>();
  auto two = std::make_shared<Finished>();
  first->delegate = one;
  second->delegate = two;
  first->play();
  second->play();
  ASSERT_TRUE(runUntil([&] { return one->count > 0 && two->count > 0; }, 20));
  EXPECT_TRUE(one->ok && two->ok);
}

// Ready pipelines are kept for a few sounds, the oldest dropped; longer sounds are not kept.
TEST_F(GstPlaybackTest, KeptPipelinesStayFew) {
  GstAudioStream::dropKeptPipelines();
  for (const char* name : {"ui_click_in", "ui_error", "ui_no", "ui_page", "ui_yes", "ui_click_in"}) {
    ASSERT_GE(playToEnd(packageSound(name)), 0) << name;
    EXPECT_LE(GstAudioStream::keptCount(), 4u) << name;
  }
  EXPECT_EQ(GstAudioStream::keptCount(), 4u);
  {
    auto music = AVAudioPlayer::initWithContentsOfURL(packageSound("music_1"));
    ASSERT_TRUE(music);
    ASSERT_GT(music->duration(), 2.0);
    music->play();
    NSRunLoop::main().runUntil([&] { return music->currentTime() > 0.1; }, 5);
  }
  EXPECT_EQ(GstAudioStream::keptCount(), 4u);
  GstAudioStream::dropKeptPipelines();
  EXPECT_EQ(GstAudioStream::keptCount(), 0u);
}

TEST_F(GstPlaybackTest, FilesThatAreNoSoundGiveNoPlayer) {
  std::string junk = dataDir->file("junk.wav");
  NSFileManager::defaultManager().createFileAtPath(junk, std::string(4096, 'x'));
  EXPECT_EQ(AVAudioPlayer::initWithContentsOfURL(junk), nullptr);
  EXPECT_EQ(AVAudioPlayer::initWithData(std::string(2048, '\x01')), nullptr);
  auto bytes = NSFileManager::defaultManager().contentsAtPath(packageSound("ui_no"));
  ASSERT_TRUE(bytes);
  EXPECT_NE(AVAudioPlayer::initWithData(*bytes), nullptr);
}

TEST_F(GstPlaybackTest, WordAudioFromTheDemoServerStreamsToItsEnd) {
  DemoServer server;
  auto item = AVPlayerItem::playerItemWithURL(server.baseUrl() + "/media/audio/apple.wav");
  auto player = AVPlayer::playerWithPlayerItem(item);
  auto observer = std::make_shared<int>(0);
  item->addObserver(observer, "status", [observer = observer.get()](const std::string&) { ++*observer; });
  bool ended = false;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      AVPlayerItemDidPlayToEndTimeNotification, item.get(), [&](const NSNotification&) { ended = true; });
  player->play();
  ASSERT_TRUE(runUntil([&] { return ended; }, 30));
  EXPECT_EQ(*observer, 1);
  EXPECT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
  EXPECT_GT(item->duration(), 0.3);

  // A clip the server does not have fails; the movie player reports it as a playback error.
  auto movie = MPMoviePlayerController::initWithContentURL(server.baseUrl() + "/media/audio/missing.mp3");
  int reason = -1;
  auto finish = NSNotificationCenter::defaultCenter().addObserverForName(
      MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification& n) {
        reason = intValue(valueFor(n.userInfo, MPMoviePlayerPlaybackDidFinishReasonUserInfoKey));
      });
  movie->play();
  ASSERT_TRUE(runUntil([&] { return reason >= 0; }, 30));
  EXPECT_EQ(reason, MPMovieFinishReasonPlaybackError);
}

TEST_F(GstPlaybackTest, MoviePlayerStreamsAndFinishes) {
  DemoServer server;
  auto movie = MPMoviePlayerController::initWithContentURL(server.baseUrl() + "/media/audio/pear.wav");
  int reason = -1;
  bool durationKnown = false;
  auto finish = NSNotificationCenter::defaultCenter().addObserverForName(
      MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification& n) {
        reason = intValue(valueFor(n.userInfo, MPMoviePlayerPlaybackDidFinishReasonUserInfoKey));
      });
  auto duration = NSNotificationCenter::defaultCenter().addObserverForName(
      MPMovieDurationAvailableNotification, movie.get(), [&](const NSNotification&) { durationKnown = true; });
  movie->play();
  ASSERT_TRUE(runUntil([&] { return reason >= 0; }, 30));
  EXPECT_EQ(reason, MPMovieFinishReasonPlaybackEnded);
  EXPECT_TRUE(durationKnown);
}

// A short MJPEG clip made with GStreamer's own test source.
bool makeClip(const std::string& path) {
  gst_init(nullptr, nullptr);  // the backend starts GStreamer only with its first pipeline
  std::string description = "videotestsrc num-buffers=5 ! video/x-raw,width=64,height=48,framerate=10/1 ! jpegenc ! "
                            "avimux ! filesink location=\"" + path + "\"";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) g_error_free(error);
  if (!pipeline) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
  if (msg) gst_message_unref(msg);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

TEST_F(GstPlaybackTest, MoviePlayerShowsVideoPicturesInItsView) {
  std::string clip = dataDir->file("clip.avi");
  ASSERT_TRUE(makeClip(clip));
  auto movie = MPMoviePlayerController::initWithContentURL(clip);
  auto view = movie->view();
  int frames = 0;
  movie->setFrameHandler([&](const VideoFrame&) { ++frames; });
  bool finished = false;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification&) { finished = true; });
  movie->play();
  ASSERT_TRUE(runUntil([&] { return finished; }, 30));
  EXPECT_GT(frames, 0);
  EXPECT_EQ(movie->currentFrame().width, 64);
  EXPECT_EQ(movie->currentFrame().height, 48);
  ASSERT_TRUE(view->layer()->contents());
  EXPECT_EQ(view->layer()->contents()->size(), CGSizeMake(64, 48));
}

std::size_t threadCount() {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
  return n;
}

// A movie player stopped and dropped leaves no thread of its pipeline behind (memory goes with
// them): the process has as many threads as before the movie came.
TEST_F(GstPlaybackTest, AStoppedAndDroppedMoviePlayerLeavesNoThreadsBehind) {
  std::string clip = dataDir->file("clip.avi");
  ASSERT_TRUE(makeClip(clip));
  auto playOnce = [&] {
    auto movie = MPMoviePlayerController::initWithContentURL(clip);
    bool finished = false;
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification&) { finished = true; });
    movie->play();
    EXPECT_TRUE(runUntil([&] { return finished; }, 30));
    movie->stop();
  };
  // The first movie starts what lives as long as the process (the bus watcher, the teardown queue).
  playOnce();
  auto wait = [](double seconds) { NSRunLoop::main().runUntil([] { return false; }, seconds); };
  wait(1.5);  // its streaming threads go back to GLib's pool, where idle ones can be ended
  g_thread_pool_stop_unused_threads();
  wait(0.5);
  const std::size_t before = threadCount();
  playOnce();
  NSRunLoop::main().runUntil([&] { return threadCount() <= before; }, 5);
  EXPECT_LE(threadCount(), before);
}

}  // namespace
