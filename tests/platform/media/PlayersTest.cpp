// The player classes over the recording backend: what they ask of the backend, and the events
// and notifications they give back on the main queue.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestEnv.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "media/AVAudioPlayer.h"
#include "media/AVPlayer.h"
#include "media/AudioServices.h"
#include "media/MPMoviePlayerController.h"
#include "media/RecordingAudioBackend.h"

namespace {

// Fixture that installs a fresh RecordingAudioBackend as the shared backend for each test, so
// every stream a player opens can be inspected and have events fired on it by hand. It also writes
// a small sound file for the players to open.
class PlayersTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    backend = std::make_shared<RecordingAudioBackend>();
    // Setting it as shared is what routes the players' requests into the recorder. TearDown resets
    // it to null so one test's streams do not reach the next.
    AudioBackend::setShared(backend);
    sound = dataDir->file("s.wav");
    // The file must exist on disk, because initWithContentsOfURL is expected to return null for a
    // missing path.
    NSFileManager::defaultManager().createFileAtPath(sound, "RIFF....WAVE");
  }
  void TearDown() override {
    AudioBackend::setShared(nullptr);
    KpTest::TearDown();
  }
  // Delegate calls and notifications are queued on the main run loop. Tests call this after firing
  // a stream event and before checking what was told.
  void drain() { NSRunLoop::main().runUntilIdle(); }
  // Looks for an exact line in the backend's journal. Entries are keyed by stream id, as in "#<id>
  // dispose".
  bool journalHas(const std::string& line) {
    auto j = backend->journal();
    return std::find(j.begin(), j.end(), line) != j.end();
  }

  std::shared_ptr<RecordingAudioBackend> backend;
  std::string sound;
};

// Delegate that records each finish flag in order. onMain starts true and turns false for good as
// soon as any call arrives off the main thread.
struct FinishRecorder : AVAudioPlayerDelegate {
  std::vector<bool> finished;
  bool onMain = true;
  void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool ok) override {
    onMain = onMain && NSRunLoop::main().isMainThread();
    finished.push_back(ok);
  }
};

TEST_F(PlayersTest, AudioPlayerIsNullWhenItCannotBeMade) {
  std::string error;
  EXPECT_EQ(AVAudioPlayer::initWithContentsOfURL(dataDir->file("missing.wav"), &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(AVAudioPlayer::initWithContentsOfURL("http://127.0.0.1/a.wav"), nullptr);
  EXPECT_EQ(AVAudioPlayer::initWithContentsOfURL(dataDir->path()), nullptr);
  EXPECT_EQ(AVAudioPlayer::initWithData(""), nullptr);
  EXPECT_NE(AVAudioPlayer::initWithContentsOfURL("file://" + sound), nullptr);
}

TEST_F(PlayersTest, AudioPlayerPlaysStopsWhereItWasAndTellsItsDelegateOnTheMainQueue) {
  auto player = AVAudioPlayer::initWithContentsOfURL(sound);
  ASSERT_TRUE(player);
  auto delegate = std::make_shared<FinishRecorder>();
  player->delegate = delegate;
  player->setNumberOfLoops(0);
  player->setVolume(0.5);
  EXPECT_TRUE(player->prepareToPlay());
  EXPECT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  // lastStream is the stream the backend created most recently, here the one that play opened.
  auto stream = backend->lastStream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->url(), sound);
  EXPECT_DOUBLE_EQ(stream->volume(), 0.5);
  EXPECT_EQ(stream->numberOfLoops(), 0);

  // stop keeps the position: the next play goes on from there.
  stream->setPosition(1.5);
  // The stream's position is set by hand, as if playback had reached 1.5 s. After stop the player
  // still reports 1.5. The next play must end the stream's actions with "stop", "seek 1.5",
  // "play", in that order.
  player->stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
  player->play();
  auto actions = stream->actions();
  ASSERT_GE(actions.size(), 3u);
  EXPECT_EQ(actions[actions.size() - 3], "stop");
  EXPECT_EQ(actions[actions.size() - 2], "seek 1.5");
  EXPECT_EQ(actions.back(), "play");

  // The backend fires the end synchronously, but the delegate must see nothing until drain runs
  // the main queue. Afterwards the delegate holds exactly one true, the player has stopped, and
  // its time is back at 0.
  stream->fireEnded();
  EXPECT_TRUE(delegate->finished.empty()) << "told on the main queue, not inside the event";
  drain();
  EXPECT_EQ(delegate->finished, std::vector<bool>{true});
  EXPECT_TRUE(delegate->onMain);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
}

// With numberOfLoops 2, the first two ended events restart playback without telling the delegate.
// Only the third end produces a finish, so a single play lasts numberOfLoops + 1 passes.
TEST_F(PlayersTest, AudioPlayerRepeatsItsLoopsBeforeFinishing) {
  auto player = AVAudioPlayer::initWithContentsOfURL(sound);
  auto delegate = std::make_shared<FinishRecorder>();
  player->delegate = delegate;
  player->setNumberOfLoops(2);
  player->play();
  auto stream = backend->lastStream();
  // Each pass drains, so a finish queued too early would show up inside the loop.
  for (int i = 0; i < 2; ++i) {
    stream->fireEnded();
    drain();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(delegate->finished.empty());
  }
  stream->fireEnded();
  drain();
  EXPECT_EQ(delegate->finished.size(), 1u);
}

// The end is fired while the player still exists, so its delegate call is already queued when
// reset destroys the player. After drain the delegate must not have been told. The stream's
// dispose line must be in the journal, and no stream may still be playing.
TEST_F(PlayersTest, DestroyingAnAudioPlayerEndsItsSound) {
  auto player = AVAudioPlayer::initWithContentsOfURL(sound);
  player->play();
  // The id is read while the player is alive, so the journal line can be built after it is gone.
  auto id = backend->lastStream()->id();
  auto delegate = std::make_shared<FinishRecorder>();
  player->delegate = delegate;
  backend->lastStream()->fireEnded();  // the end arrives after the player is gone
  player.reset();
  drain();
  EXPECT_TRUE(journalHas("#" + std::to_string(id) + " dispose"));
  EXPECT_TRUE(backend->playingStreams().empty());
  EXPECT_TRUE(delegate->finished.empty());
}

// initWithData writes the bytes to a file whose path url() returns. Destroying the player must
// delete that file.
TEST_F(PlayersTest, AudioPlayerFromDataRemovesItsTemporaryFile) {
  auto player = AVAudioPlayer::initWithData("RIFF-bytes");
  ASSERT_TRUE(player);
  std::string file = player->url();
  EXPECT_TRUE(NSFileManager::defaultManager().fileExistsAtPath(file));
  player.reset();
  EXPECT_FALSE(NSFileManager::defaultManager().fileExistsAtPath(file));
}

// Used for its lifetime: each status observation is tied to a shared_ptr of one, and told counts
// the calls it received.
struct Observer {
  int told = 0;
};

TEST_F(PlayersTest, PlayerItemStatusObservationAndEnd) {
  auto item = AVPlayerItem::playerItemWithURL("http://127.0.0.1:9/a.mp3");
  auto player = AVPlayer::playerWithPlayerItem(item);
  auto observer = std::make_shared<Observer>();
  auto gone = std::make_shared<Observer>();
  // The callback captures a raw pointer, so it relies on the observation ending with the
  // observer's lifetime. The second observation's owner is reset at once, and its callback must
  // never run.
  item->addObserver(observer, "status", [observer = observer.get()](const std::string&) { ++observer->told; });
  item->addObserver(gone, "status", [](const std::string&) { FAIL() << "a destroyed observer is told"; });
  gone.reset();
  EXPECT_EQ(item->status(), AVPlayerItemStatusUnknown);
  EXPECT_EQ(player->status(), AVPlayerStatusUnknown);

  // play opens a stream for the item and starts it at once, before the stream reports ready.
  player->play();
  auto stream = backend->lastStream();
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->isPlaying());
  // fireReady(3) reports a 3 second duration. After drain the live observer has been told exactly
  // once, and both the item and the player read ReadyToPlay.
  stream->fireReady(3);
  drain();
  EXPECT_EQ(observer->told, 1);
  EXPECT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
  EXPECT_EQ(player->status(), AVPlayerStatusReadyToPlay);
  EXPECT_DOUBLE_EQ(item->duration(), 3);

  // The notification's object must be the item itself, compared by address. token keeps the
  // registration alive for the rest of the test.
  const void* endedObject = nullptr;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      AVPlayerItemDidPlayToEndTimeNotification, nullptr, [&](const NSNotification& n) { endedObject = n.object; });
  stream->fireEnded();
  drain();
  EXPECT_EQ(endedObject, item.get());
  // After the end the rate is 0. Seeking back to 0 brings it to 1, so a seek after the end resumes
  // playback.
  EXPECT_EQ(player->rate(), 0);
  player->seekToTime(0);
  EXPECT_EQ(player->rate(), 1);

  // Removal reports whether an observation was there: true the first time, false on repeat. No
  // status observations remain afterwards.
  EXPECT_TRUE(item->removeObserver(observer.get(), "status"));
  EXPECT_FALSE(item->removeObserver(observer.get(), "status"));
  EXPECT_EQ(item->observationCount("status"), 0u);
}

TEST_F(PlayersTest, PlayerItemFailureIsAStatus) {
  // An empty URL makes the item fail without any stream event. The failure still arrives through
  // the main queue, hence the drain, and it sets both statuses to Failed with error text.
  auto item = AVPlayerItem::playerItemWithURL("");
  auto player = AVPlayer::playerWithPlayerItem(item);
  drain();
  EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
  EXPECT_EQ(player->status(), AVPlayerStatusFailed);
  EXPECT_FALSE(item->error().empty());
}

// advance moves the test clock, and nothing fires while the player is paused. After play, 2.0 s at
// a 1.0 s interval gives two calls, each reading the stream position 0.75. Removing the token
// twice is accepted, and no calls follow.
TEST_F(PlayersTest, PeriodicTimeObserverRunsWhilePlayingUntilRemoved) {
  auto player = AVPlayer::playerWithURL("http://127.0.0.1:9/a.mp3");
  std::vector<double> times;
  auto token = player->addPeriodicTimeObserverForInterval(1.0, [&](double t) { times.push_back(t); });
  advance(2.5);
  EXPECT_TRUE(times.empty()) << "not while paused";
  player->play();
  backend->lastStream()->setPosition(0.75);
  advance(2.0);
  EXPECT_EQ(times, (std::vector<double>{0.75, 0.75}));
  player->removeTimeObserver(token);
  player->removeTimeObserver(token);
  advance(3.0);
  EXPECT_EQ(times.size(), 2u);
}

// Replacing the item must stop the first stream and start one for the second, carrying over the
// volume of 0.5. streamForUrl finds each stream by the URL it was opened with.
TEST_F(PlayersTest, ReplacingTheItemSilencesTheOldOne) {
  auto first = AVPlayerItem::playerItemWithURL("http://127.0.0.1:9/1.mp3");
  auto player = AVPlayer::playerWithPlayerItem(first);
  player->setVolume(0.5);
  player->play();
  auto second = AVPlayerItem::playerItemWithURL("http://127.0.0.1:9/2.mp3");
  player->replaceCurrentItemWithPlayerItem(second);
  auto a = backend->streamForUrl("http://127.0.0.1:9/1.mp3");
  auto b = backend->streamForUrl("http://127.0.0.1:9/2.mp3");
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_DOUBLE_EQ(b->volume(), 0.5);
  EXPECT_EQ(player->currentItem(), second);
}

// Subscribes to four movie notifications, filtered on the given player as sender, and records each
// name in order. For finish notifications it also records the reason from userInfo. The lambdas
// capture this, so the object must outlive any posting; tokens hold the registrations.
struct MovieEvents {
  std::vector<std::string> names;
  std::vector<int> reasons;
  std::vector<std::shared_ptr<void>> tokens;
  explicit MovieEvents(const void* player) {
    for (const auto& name : {MPMovieDurationAvailableNotification, MPMoviePlayerLoadStateDidChangeNotification,
                             MPMoviePlayerPlaybackStateDidChangeNotification,
                             MPMoviePlayerPlaybackDidFinishNotification}) {
      tokens.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
          name, player, [this](const NSNotification& n) {
            names.push_back(n.name);
            if (n.name == MPMoviePlayerPlaybackDidFinishNotification) {
              reasons.push_back(intValue(valueFor(n.userInfo, MPMoviePlayerPlaybackDidFinishReasonUserInfoKey)));
            }
          }));
    }
  }
};

// play posts its state change only later, on the main queue, and the stream is opened as video.
// fireReady(12) sets the load state to Playable|PlaythroughOK and the duration to 12. The end
// gives the Stopped state and the PlaybackEnded reason, and the duration notification arrives
// exactly once.
TEST_F(PlayersTest, MoviePlayerNotificationsCarryThePlayerAndTheFinishReason) {
  auto movie = MPMoviePlayerController::initWithContentURL("http://127.0.0.1:9/v.mp4");
  MovieEvents events(movie.get());
  movie->play();
  EXPECT_TRUE(events.names.empty()) << "posted later, on the main queue";
  drain();
  EXPECT_EQ(events.names, std::vector<std::string>{MPMoviePlayerPlaybackStateDidChangeNotification});
  EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStatePlaying);
  auto stream = backend->lastStream();
  EXPECT_TRUE(stream->video());

  stream->fireReady(12);
  drain();
  EXPECT_EQ(movie->loadState(), MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);
  EXPECT_DOUBLE_EQ(movie->duration(), 12);
  stream->fireEnded();
  drain();
  EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStateStopped);
  EXPECT_EQ(events.reasons, std::vector<int>{MPMovieFinishReasonPlaybackEnded});
  EXPECT_EQ(std::count(events.names.begin(), events.names.end(), MPMovieDurationAvailableNotification), 1);

  // play then stop adds a UserExited finish. The failure fired afterwards adds a PlaybackError
  // finish, in that order after the first.
  movie->play();
  movie->stop();
  stream->fireFailed("gone");
  drain();
  EXPECT_EQ(events.reasons, (std::vector<int>{MPMovieFinishReasonPlaybackEnded, MPMovieFinishReasonUserExited,
                                              MPMovieFinishReasonPlaybackError}));
}

TEST_F(PlayersTest, MoviePlayerReadsTheSeekTargetUntilTheSeekLands) {
  auto movie = MPMoviePlayerController::initWithContentURL("http://127.0.0.1:9/v.mp4");
  movie->play();
  auto stream = backend->lastStream();
  stream->fireReady(4);
  stream->setPosition(1.2);
  drain();
  // Two seeks are requested before either completes. While a seek is pending, currentPlaybackTime
  // reports the latest target, 2.5, not the stream's position of 0.
  movie->setCurrentPlaybackTime(3);
  movie->setCurrentPlaybackTime(2.5);  // a drag asks again before the first seek lands
  stream->setPosition(0);               // what a stream in the middle of a flushing seek answers
  EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 2.5);
  EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStateSeekingBackward);  // from where the first was headed
  // Once the seek completes and drains, the reading comes from the stream again (2.6) and the
  // state returns to Playing.
  stream->fireSeekCompleted();
  drain();
  stream->setPosition(2.6);
  EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 2.6);
  EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStatePlaying);
}

TEST_F(PlayersTest, AMoviePlayedToItsEndPlaysAgainFromTheStart) {
  auto movie = MPMoviePlayerController::initWithContentURL("http://127.0.0.1:9/v.mp4");
  movie->play();
  auto stream = backend->lastStream();
  stream->fireReady(4);
  // After the end of a 4 second movie, the reported time stays at the duration, 4, rather than 0.
  stream->fireEnded();
  drain();
  EXPECT_DOUBLE_EQ(movie->currentPlaybackTime(), 4);
  // Playing again from the end first seeks to 0, so "seek 0" must come just before "play".
  movie->play();
  drain();
  auto actions = stream->actions();
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions[actions.size() - 2], "seek 0");
  EXPECT_EQ(actions.back(), "play");
  EXPECT_EQ(movie->playbackState(), MPMoviePlaybackStatePlaying);

  // Sought after the end: it goes on from there.
  stream->fireEnded();
  drain();
  // A seek made after the end, once completed, replaces the restart: the next play seeks to 1.5,
  // not 0.
  movie->setCurrentPlaybackTime(1.5);
  stream->fireSeekCompleted();
  drain();
  movie->play();
  actions = stream->actions();
  EXPECT_EQ(actions[actions.size() - 2], "seek 1.5");
  EXPECT_EQ(actions.back(), "play");
}

// play and stop both queue notifications. Destroying the player before drain must drop them, so an
// observer filtered on that player receives none.
TEST_F(PlayersTest, MoviePlayerGoneBeforeItsNotificationsPostsNothing) {
  auto movie = MPMoviePlayerController::initWithContentURL("http://127.0.0.1:9/v.mp4");
  MovieEvents events(movie.get());
  movie->play();
  movie->stop();
  movie.reset();
  drain();
  EXPECT_TRUE(events.names.empty());
}

TEST_F(PlayersTest, SystemSoundsHaveOneIdPerFile) {
  // The ids start at 0 so a failing create can be shown to leave its output untouched.
  SystemSoundID a = 0, b = 0, missing = 0;
  ASSERT_EQ(AudioServicesCreateSystemSoundID(sound, &a), kAudioServicesNoError);
  ASSERT_EQ(AudioServicesCreateSystemSoundID("file://" + sound, &b), kAudioServicesNoError);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(a, b);
  EXPECT_NE(AudioServicesCreateSystemSoundID(dataDir->file("none.wav"), &missing), kAudioServicesNoError);
  EXPECT_EQ(missing, 0u);

  AudioServicesPlaySystemSound(a);
  auto stream = backend->lastStream();
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->isPlaying());
  // After the end event drains, the backend no longer keeps the stream. The test's copy is its
  // only owner, and releasing it empties the backend's stream list.
  stream->fireEnded();
  drain();
  EXPECT_EQ(backend->lastStream(), stream) << "the stream lives on in this test's hand only";
  stream.reset();
  EXPECT_TRUE(backend->streams().empty()) << "a finished sound is let go";

  // Disposing works once; a second dispose of the same id is an error. Playing the disposed id
  // creates no stream.
  EXPECT_EQ(AudioServicesDisposeSystemSoundID(a), kAudioServicesNoError);
  EXPECT_NE(AudioServicesDisposeSystemSoundID(a), kAudioServicesNoError);
  int before = backend->streamCount();
  AudioServicesPlaySystemSound(a);
  EXPECT_EQ(backend->streamCount(), before);
}

}  // namespace
