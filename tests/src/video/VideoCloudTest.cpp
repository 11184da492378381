// The video cloud: its play-information route on the demo server (signature, time window,
// account, unknown and test-only videos, clip files with byte ranges), the SDK stand-in against
// it, the explanation-list route, and one real playback of a served clip through GStreamer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>

#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "media/AudioBackend.h"
#include "media/MPMoviePlayerController.h"
#include "media/RecordingAudioBackend.h"
#include "net/HTTPClient.h"
#include "quartz/CALayer.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

namespace {

// Each test gets its own demo server with the app's settings pointed at it. The recording backend
// becomes the shared audio backend, and a hook counts every request HTTPClient sends. TearDown
// undoes these in reverse. The hook is removed first because its lambda captures `this`.
class VideoCloudTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    server = std::make_unique<DemoServer>();
    server->pointAppAtIt();
    audio = std::make_shared<RecordingAudioBackend>();
    AudioBackend::setShared(audio);
    hook = HTTPClient::addRequestHook([this](HTTPRequest&) { ++sent; });
  }
  void TearDown() override {
    HTTPClient::removeRequestHook(hook);
    AudioBackend::setShared(nullptr);
    server.reset();
    KpTest::TearDown();
  }

  // GET /videocloud/playinfo signed with the given key (and time offset).
  httplib::Result ask(const std::string& video, const std::string& key, long long timeOffset = 0,
                      std::string user = "") {
    // An empty `user` means the configured account. The "another account" case passes a different
    // id.
    if (user.empty()) user = Settings::shared().string("videoCloud.userId");
    // Current Unix seconds plus `timeOffset`, so -240 signs a request four minutes in the past.
    const std::string time = std::to_string(static_cast<long long>(std::time(nullptr)) + timeOffset);
    const std::string salt = "0123abcd";
    // Lowercase hex of HMAC-SHA256, keyed by `key`, over the SDK's own signature text. The test
    // thus signs exactly as the SDK does, and only the inputs differ per case.
    const std::string hash =
        Hex::lower(Digest::hmacSha256(key, VideoCloudMoviePlayer::signatureText(user, video, time, salt)));
    httplib::Client client("127.0.0.1", server->port());
    httplib::Params params{{"userid", user}, {"videoid", video}, {"time", time}, {"salt", salt}, {"hash", hash}};
    return client.Get("/videocloud/playinfo", params, httplib::Headers{});
  }
  std::string key() const { return Settings::shared().string("videoCloud.apiKey"); }

  std::unique_ptr<DemoServer> server;
  std::shared_ptr<RecordingAudioBackend> audio;
  HTTPClient::HookId hook = 0;
  std::atomic<int> sent{0};
};

}  // namespace

TEST_F(VideoCloudTest, ThePlayInformationRouteChecksItsSignature) {
  struct Case {
    const char* what;
    std::string video, key;
    long long offset;
    std::string user;
    int status;
  };
  // Together these put the accepted clock skew between four and six minutes: -240 s passes and
  // +360 s is refused. A foreign key or user id is refused too.
  const Case cases[] = {
      {"signed", "KPV0001", key(), 0, "", 200},
      {"four minutes off", "KPV0001", key(), -240, "", 200},
      {"six minutes off", "KPV0001", key(), 360, "", 403},
      {"another key", "KPV0001", "0123456789abcdef0123456789abcdef", 0, "", 403},
      {"another account", "KPV0001", key(), 0, "0000000000000000", 403},
  };
  for (const auto& c : cases) {
    auto res = ask(c.video, c.key, c.offset, c.user);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    if (c.status == 403) {
      // Refusals carry a JSON body with an "error" member.
      EXPECT_TRUE(Value::parse(res->body).contains("error")) << c.what;
    }
  }
  httplib::Client client("127.0.0.1", server->port());
  // A request without time, salt or hash is refused as well.
  auto unsigned_ = client.Get("/videocloud/playinfo?userid=x&videoid=KPV0001");
  ASSERT_TRUE(unsigned_);
  EXPECT_EQ(unsigned_->status, 403);

  const Value info = Value::parse(ask("KPV0002", key())->body);
  EXPECT_EQ(info["status"], 0);
  EXPECT_EQ(info["defaultquality"], 20);
  ASSERT_EQ(info["qualities"].size(), 3u);
  EXPECT_EQ(info["qualities"][0]["quality"], 30);  // stored out of order; the SDK sorts
  EXPECT_EQ(info["qualities"][0]["playurl"], server->baseUrl() + "/media/video/clip2-360.mkv");
  // An unknown id is answered in the body with status 1 and a status text, parsed like a normal
  // answer.
  EXPECT_EQ(Value::parse(ask("KPV9999", key())->body), (Value{{"status", 1}, {"statusinfo", "视频不存在"}}));
  // KPV-FOUR, one of the test-only videos, lists four qualities.
  EXPECT_EQ(Value::parse(ask("KPV-FOUR", key())->body)["qualities"].size(), 4u);
}

TEST_F(VideoCloudTest, TestOnlyVideosNeedTheTestHooks) {
  // Replaces the fixture's server with one started without test hooks, stopping the old one, and
  // points the app at the new one. The test-only ids then read as unknown, while a regular video
  // still answers.
  server = std::make_unique<DemoServer>(false);
  server->pointAppAtIt();
  for (const char* id : {"KPV-EMPTY", "KPV-FOUR", "KPV-NODEF"}) {
    EXPECT_EQ(Value::parse(ask(id, key())->body)["status"], 1) << id;
  }
  EXPECT_EQ(Value::parse(ask("KPV0003", key())->body)["status"], 0);
}

TEST_F(VideoCloudTest, ClipsAreServedByNameWithRanges) {
  httplib::Client client("127.0.0.1", server->port());
  auto whole = client.Get("/media/video/clip2-90.mkv");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body.substr(0, 4), "\x1a\x45\xdf\xa3");  // Matroska
  // Bytes 100–199 must come back as a 206 holding exactly the 100 bytes at offset 100 of the whole
  // file.
  auto part = client.Get("/media/video/clip2-90.mkv", httplib::Headers{{"Range", "bytes=100-199"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, whole->body.substr(100, 100));
  auto srt = client.Get("/media/video/clip2.srt");
  ASSERT_TRUE(srt);
  // The served file separates cues with CR LF blank lines, which the subtitle parser needs:
  // LF-only files read as one cue.
  EXPECT_NE(srt->body.find("\r\n\r\n"), std::string::npos);
  // An id with no clip, an unserved quality, an encoded path out of the directory and a non-clip
  // file there all give 404.
  for (const char* name : {"clip5-90.mkv", "clip1-91.mkv", "..%2Fclips.stamp", "clips.stamp"}) {
    auto res = client.Get((std::string("/media/video/") + name).c_str());
    ASSERT_TRUE(res) << name;
    EXPECT_EQ(res->status, 404) << name;
  }
}

TEST_F(VideoCloudTest, TheSDKSortsSetsTheDefaultURLAndCallsOneBlockOnce) {
  auto player = VideoCloudMoviePlayer::initWithUserId(Settings::shared().string("videoCloud.userId"), key());
  Value info;
  int calls = 0;
  player->videoId = "KPV0002";
  // Both blocks bump the same counter, so `calls` shows that exactly one of them ran and how
  // often.
  player->getPlayUrlsBlock = [&](const Value& v) {
    info = v;
    ++calls;
  };
  player->failBlock = [&](const std::string&) { ++calls; };
  player->startRequestPlayInfo();
  ASSERT_TRUE(runUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  // The SDK adds quality descriptions and sorts qualities ascending, so 10 comes first even though
  // the server lists 30 first.
  EXPECT_EQ(info["qualityDescription"], (Value{"普通", "清晰", "高清"}));
  EXPECT_EQ(info["qualities"][0]["quality"], 10);
  EXPECT_EQ(player->contentURL(), server->baseUrl() + "/media/video/clip2-180.mkv");
  // Had the time-out timer outlived the answer, it would call failBlock here and make `calls` 2.
  advance(120);  // the time-out timer is gone
  EXPECT_EQ(calls, 1);

  // Cancelled: no block, whatever comes back.
  calls = 0;
  player->startRequestPlayInfo();
  player->cancelRequestPlayInfo();
  // Cancelled right after starting, then about one real second is allowed for any answer. The
  // request may already have gone out, so `sent` only must not drop, but no block may run.
  const int before = sent;
  auto end = std::time(nullptr) + 1;
  runUntil([&] { return std::time(nullptr) > end; }, 5);
  EXPECT_EQ(calls, 0);
  EXPECT_GE(sent, before);

  // No key: the fail block, nothing sent.
  auto keyless = VideoCloudMoviePlayer::initWithUserId(Settings::shared().string("videoCloud.userId"), "");
  std::string error;
  keyless->failBlock = [&](const std::string& e) { error = e; };
  keyless->videoId = "KPV0001";
  // With no key the failure is reported before anything is sent, so `sent` stays unchanged.
  const int sentBefore = sent;
  keyless->startRequestPlayInfo();
  ASSERT_TRUE(runUntil([&] { return !error.empty(); }));
  EXPECT_EQ(sent, sentBefore);

  // The owner gone before the answer: nothing runs.
  bool ran = false;
  {
    auto gone = VideoCloudMoviePlayer::initWithUserId(Settings::shared().string("videoCloud.userId"), key());
    gone->videoId = "KPV0001";
    gone->getPlayUrlsBlock = [&](const Value&) { ran = true; };
    gone->failBlock = [&](const std::string&) { ran = true; };
    // The player goes out of scope here with its request in flight. A real second plus 120 virtual
    // seconds must then pass without the answer or a time-out running either block.
    gone->startRequestPlayInfo();
  }
  end = std::time(nullptr) + 1;
  runUntil([&] { return std::time(nullptr) > end; }, 5);
  advance(120);
  EXPECT_FALSE(ran);
}

TEST_F(VideoCloudTest, ASignedReplyWithAnErrorStatusStillReachesThePlayInfoBlock) {
  auto player = VideoCloudMoviePlayer::initWithUserId(Settings::shared().string("videoCloud.userId"), key());
  Value info;
  player->videoId = "KPV9999";
  player->getPlayUrlsBlock = [&](const Value& v) { info = v; };
  player->startRequestPlayInfo();
  // A correctly signed answer with an error status still reaches getPlayUrlsBlock, not failBlock.
  // It carries an empty quality list and leaves contentURL empty.
  ASSERT_TRUE(runUntil([&] { return !info.is_null(); }));
  EXPECT_EQ(info["status"], 1);
  EXPECT_EQ(info["qualities"], Value::array());
  EXPECT_EQ(player->contentURL(), "");
}

TEST_F(VideoCloudTest, AServedClipPlaysThroughGStreamer) {
  AudioBackend::setShared(nullptr);  // the real backend, into the null sink
  // Served over HTTP and from the file itself.
  for (const std::string& url : {server->baseUrl() + "/media/video/clip4-180.mkv",
                                std::string(KP_DEMO_VIDEO_DIR) + "/clip4-180.mkv"}) {
    auto movie = MPMoviePlayerController::initWithContentURL(url);
    auto view = movie->view();
    view->setFrame(CGRectMake(0, 0, 320, 180));
    bool durationKnown = false, finished = false;
    int reason = -1;
    // Both observers are filtered to this movie as sender, so a player from the previous iteration
    // cannot set these flags.
    auto t1 = NSNotificationCenter::defaultCenter().addObserverForName(
        MPMovieDurationAvailableNotification, movie.get(), [&](const NSNotification&) { durationKnown = true; });
    auto t2 = NSNotificationCenter::defaultCenter().addObserverForName(
        MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification& n) {
          finished = true;
          // `reason` starts at -1, so a finish notification without a reason is told apart from a
          // normal end.
          reason = intValue(valueFor(n.userInfo, MPMoviePlayerPlaybackDidFinishReasonUserInfoKey));
        });
    movie->play();
    // Up to 30 s each for the duration and for the end, for a clip of about 4 s.
    ASSERT_TRUE(runUntil([&] { return durationKnown; }, 30)) << url;
    EXPECT_NEAR(movie->duration(), 4.0, 0.05) << url;
    ASSERT_TRUE(runUntil([&] { return finished; }, 30)) << url;
    EXPECT_EQ(reason, MPMovieFinishReasonPlaybackEnded) << url;
    EXPECT_EQ(movie->currentFrame().width, 320) << url;
    EXPECT_EQ(movie->currentFrame().height, 180) << url;
    // The layer must hold contents, meaning a decoded frame reached the view.
    ASSERT_TRUE(view->layer()->contents()) << url;
  }
}
