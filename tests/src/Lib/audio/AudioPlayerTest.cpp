// The lesson audio queue over the recording backend, with clips served over loopback http so
// that the cache is filled by real downloads.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "Lib/audio/AudioPlayer.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "media/MPMoviePlayerController.h"
#include "media/RecordingAudioBackend.h"
#include "support/TestEnv.h"

namespace {

// A loopback http server on a free port. /audio/<word>.mp3 answers "ID3-clip-<word>", and
// /gone.mp3 answers 404 with an html body.
class ClipServer {
 public:
  ClipServer() {
    server_.Get(R"(/audio/(\w+)\.mp3)", [this](const httplib::Request& req, httplib::Response& res) {
      ++served;
      res.set_content("ID3-clip-" + req.matches[1].str(), "audio/mpeg");
    });
    server_.Get("/gone.mp3", [this](const httplib::Request&, httplib::Response& res) {
      ++served;
      res.status = 404;
      res.set_content("<html>not found</html>", "text/html");
    });
    // The constructor spins until the server runs, so every url works as soon as the fixture
    // exists.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~ClipServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Atomic because handlers increment it on the server thread while tests read it on their own. It
  // counts requests to both routes.
  std::atomic<int> served{0};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class AudioPlayerTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    backend = std::make_shared<RecordingAudioBackend>();
    // Streams the player opens land in this shared backend, where the test inspects them.
    AudioBackend::setShared(backend);
    // Counts "audiopause" notifications; pauses holds the observer handle for the fixture's
    // lifetime.
    pauses = NSNotificationCenter::defaultCenter().addObserverForName("audiopause", nullptr,
                                                                      [this](const NSNotification&) { ++pauseCount; });
  }
  void TearDown() override {
    // Background downloads finish before the shared backend is cleared.
    DispatchQueue::global()->waitIdle();
    AudioBackend::setShared(nullptr);
    KpTest::TearDown();
  }
  // Lets the downloads finish and their files be written.
  void settle() {
    DispatchQueue::global()->waitIdle();
    NSRunLoop::main().runUntilIdle();
  }
  std::shared_ptr<RecordingAudioStream> playing() {
    auto all = backend->playingStreams();
    // Null when none or more than one stream plays, so two streams at once fail the caller's
    // check.
    return all.size() == 1 ? all[0] : nullptr;
  }
  void endCurrent() {
    auto s = playing();
    ASSERT_TRUE(s);
    s->fireEnded();
    NSRunLoop::main().runUntilIdle();
  }

  std::shared_ptr<RecordingAudioBackend> backend;
  std::shared_ptr<void> pauses;
  int pauseCount = 0;
  // Declared last, so it is destroyed first, after TearDown has already waited for the downloads.
  ClipServer server;
};

TEST_F(AudioPlayerTest, CacheFileNames) {
  const std::string docs = NSDocumentsDirectory() + "/";
  struct Case {
    std::string url, name;
  } cases[] = {
      {"http://h.example/audio/word.mp3", ".word.mp3"},
      {"http://h.example/audio/word.mp3?v=2#t", ".word.mp3"},
      {"http://h.example/audio/%E5%AD%97.mp3", "._E5_AD_97.mp3"},
      {"http://h.example/a/..%2F..%2Fdefaults.json", "..._2F.._2Fdefaults.json"},
      {"http://h.example/a/..", ""},
      {"http://h.example/", ""},
      {"http://h.example", ""},
  };
  // The name is the md5 of the url plus "." and the last path component, with query and fragment
  // dropped and '%' turned into '_'. For example, "..%2F..%2Fdefaults.json" becomes "." +
  // ".._2F.._2Fdefaults.json", so an encoded slash never becomes a separator. A last component of
  // ".." or none gives no suffix.
  for (const auto& c : cases) {
    EXPECT_EQ(AudioPlayer::cacheFileForURL(c.url), docs + AudioPlayer::md5(c.url) + c.name) << c.url;
  }
  EXPECT_EQ(AudioPlayer::md5(""), "D41D8CD98F00B204E9800998ECF8427E");
  // A string with an embedded NUL hashes like its part before the NUL.
  EXPECT_EQ(AudioPlayer::md5(std::string("abc\0def", 7)), AudioPlayer::md5("abc"));
  EXPECT_EQ(AudioPlayer::md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(AudioPlayerTest, QueuePlaysInOrderEachAfterThePreviousEnds) {
  auto player = AudioPlayer::init();
  EXPECT_FALSE(player->isProcessing());
  std::vector<std::string> urls = {server.url("/audio/one.mp3"), server.url("/audio/two.mp3"),
                                   server.url("/audio/three.mp3")};
  player->playWithAudios(urls);
  // One audiopause per playWithAudios call, not one per clip.
  EXPECT_EQ(pauseCount, 1);
  EXPECT_TRUE(player->isProcessing());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    auto s = playing();
    ASSERT_TRUE(s) << i;
    EXPECT_EQ(s->url(), urls[i]);
    endCurrent();
  }
  EXPECT_TRUE(backend->playingStreams().empty());
  EXPECT_EQ(backend->loadedUrls(), urls);
  // Ended, but the finished player is still held until stop.
  EXPECT_TRUE(player->isProcessing());
  player->stop();
  EXPECT_FALSE(player->isProcessing());
  // stop posts no audiopause.
  EXPECT_EQ(pauseCount, 1);
}

TEST_F(AudioPlayerTest, SecondPlayComesFromTheCacheFile) {
  auto player = AudioPlayer::init();
  std::string url = server.url("/audio/apple.mp3");
  player->playWithAudios(url);
  // The first play streams the url while the download fills the cache in the background.
  EXPECT_EQ(playing()->url(), url) << "the first play streams";
  settle();
  std::string cache = AudioPlayer::cacheFileForURL(url);
  EXPECT_EQ(lastPathComponent(cache), AudioPlayer::md5(url) + ".apple.mp3");
  EXPECT_EQ(NSFileManager::defaultManager().contentsAtPath(cache), std::optional<std::string>("ID3-clip-apple"));
  int fetched = server.served;

  player->playWithAudios(std::vector<std::string>{url});
  // A second call finds the cache file and plays its path instead of the url.
  EXPECT_EQ(playing()->url(), cache);
  settle();
  EXPECT_EQ(server.served, fetched) << "a cached clip is not fetched again";
  EXPECT_EQ(pauseCount, 2) << "audiopause once per call, cached or not";

  player->url = url;
  // A single-clip play through the url field also posts audiopause and also uses the cache.
  player->play();
  EXPECT_EQ(pauseCount, 3);
  EXPECT_EQ(playing()->url(), cache);
}

TEST_F(AudioPlayerTest, AnErrorPageIsNeverCached) {
  auto player = AudioPlayer::init();
  std::string url = server.url("/gone.mp3");
  player->playWithAudios(url);
  settle();
  // Exactly one request. Because the 404 body is not saved, the next play fetches again.
  EXPECT_EQ(server.served, 1);
  EXPECT_FALSE(NSFileManager::defaultManager().fileExistsAtPath(AudioPlayer::cacheFileForURL(url)));
  // The stream fails; the queue goes on with the next clip.
  player->playWithAudios(std::vector<std::string>{url, server.url("/audio/next.mp3")});
  // The failed stream moves the queue on, just as an end would.
  playing()->fireFailed("404");
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(playing());
  EXPECT_EQ(playing()->url(), server.url("/audio/next.mp3"));
}

TEST_F(AudioPlayerTest, HeadsThatCannotBePlayedAreSkipped) {
  auto player = AudioPlayer::init();
  std::string good = server.url("/audio/good.mp3");
  // Heads with no scheme, empty or ftp are skipped until a playable http url is reached.
  player->playWithAudios(std::vector<std::string>{"no-scheme/a.mp3", "", "ftp://127.0.0.1/a.mp3", good, "also bad"});
  ASSERT_TRUE(playing());
  EXPECT_EQ(playing()->url(), good);
  endCurrent();
  // The bad entry after good is dropped too: nothing is left queued and only good was ever loaded.
  EXPECT_EQ(player->queuedCount(), 0u);
  EXPECT_EQ(backend->loadedUrls(), std::vector<std::string>{good});

  // Only bad entries: nothing plays and nothing is left pending.
  player->playWithAudios(std::vector<std::string>{"bad one", "bad two"});
  EXPECT_FALSE(player->isProcessing());
  player->url = "no scheme";
  player->play();
  EXPECT_FALSE(player->isProcessing());
}

TEST_F(AudioPlayerTest, NewListDropsTheRestAndStaleEndsAreIgnored) {
  auto player = AudioPlayer::init();
  player->playWithAudios(std::vector<std::string>{server.url("/audio/a.mp3"), server.url("/audio/b.mp3")});
  auto oldPlayer = player->currentPlayer();
  auto oldStream = playing();
  player->playWithAudios(std::vector<std::string>{server.url("/audio/c.mp3"), server.url("/audio/d.mp3")});
  // A new list stops the old stream and drops the rest of the old queue.
  EXPECT_FALSE(oldStream->isPlaying());
  EXPECT_EQ(playing()->url(), server.url("/audio/c.mp3"));

  // The dropped player's end does not move the new queue on.
  oldStream->fireEnded();
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(playing()->url(), server.url("/audio/c.mp3"));
  // d is still waiting, proving the stale end neither consumed nor advanced the queue.
  EXPECT_EQ(player->queuedCount(), 1u);
  endCurrent();
  EXPECT_EQ(playing()->url(), server.url("/audio/d.mp3"));

  // An empty list stops playback and leaves the player idle.
  player->playWithAudios(std::vector<std::string>{});
  EXPECT_TRUE(backend->playingStreams().empty());
  EXPECT_FALSE(player->isProcessing());
}

TEST_F(AudioPlayerTest, SingleClipPlayLeavesTheQueueAndItContinuesAfterward) {
  auto player = AudioPlayer::init();
  player->playWithAudios(std::vector<std::string>{server.url("/audio/q1.mp3"), server.url("/audio/q2.mp3")});
  player->url = server.url("/audio/single.mp3");
  player->play();
  EXPECT_EQ(playing()->url(), player->url);
  // The single clip interrupts the queue without dropping q2, which plays after the clip ends.
  EXPECT_EQ(player->queuedCount(), 1u);
  endCurrent();
  EXPECT_EQ(playing()->url(), server.url("/audio/q2.mp3"));
}

}  // namespace
