/*
 * Asks the video-cloud service for a video's play information, turns the reply into a sorted
 * play-info record and points the player at the default quality's URL. startRequestPlayInfo
 * cancels any earlier request, signs a new one, arms a time-out timer and sends it. The reply, the
 * transport error and the timer all go through finish, which runs its action only while the
 * request's serial number is still current. finish bumps the serial and drops the timer, so
 * whichever outcome arrives first wins and the rest are ignored; cancelRequestPlayInfo bumps the
 * serial in the same way.
 */
#include "sdk/VideoCloudMoviePlayer.h"

#include <algorithm>
#include <ctime>

#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/SecureRandom.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSTimer.h"
#include "foundation/Settings.h"
#include "net/HTTPClient.h"

namespace {

// Orders two quality values: numbers by value, anything else by its text.
bool qualityBefore(const Value& a, const Value& b) {
  // Numeric order is used only when both sides are numbers, so 2 sorts before 10; otherwise both
  // fall back to their described text.
  if (a.is_number() && b.is_number()) return a.get<double>() < b.get<double>();
  return describe(a) < describe(b);
}

}  // namespace

std::shared_ptr<VideoCloudMoviePlayer> VideoCloudMoviePlayer::initWithUserId(const std::string& userId,
                                                                             const std::string& key) {
  // The constructor is private, so every player is owned by a shared_ptr, which
  // startRequestPlayInfo and finish need for shared_from_this.
  std::shared_ptr<VideoCloudMoviePlayer> player(new VideoCloudMoviePlayer(userId, key));
  player->didCreate();
  return player;
}

VideoCloudMoviePlayer::VideoCloudMoviePlayer(std::string userId, std::string key)
    : MPMoviePlayerController(""), userId_(std::move(userId)), key_(std::move(key)) {}

VideoCloudMoviePlayer::~VideoCloudMoviePlayer() {
  // Stops a pending time-out timer so it does not fire once the player is gone.
  if (timer_) timer_->invalidate();
}

std::string VideoCloudMoviePlayer::serviceBaseURL() { return Settings::shared().string("videoCloud.baseUrl"); }

std::string VideoCloudMoviePlayer::signatureText(const std::string& userId, const std::string& videoId,
                                                 const std::string& time, const std::string& salt) {
  return "userid=" + userId + "&videoid=" + videoId + "&time=" + time + "&salt=" + salt;
}

Value VideoCloudMoviePlayer::playInfoFromReply(const Value& reply) {
  Value info = reply;
  Value qualities = Value::array();
  // A missing or non-array "qualities" gives an empty list, and entries that are not objects are
  // dropped.
  if (const Value& q = valueFor(reply, "qualities"); q.is_array()) {
    for (const auto& entry : q) {
      if (entry.is_object()) qualities.push_back(entry);
    }
  }
  // stable_sort keeps entries of equal quality in the reply's order, which decides which one
  // defaultEntry's first match finds.
  std::stable_sort(qualities.begin(), qualities.end(), [](const Value& a, const Value& b) {
    return qualityBefore(valueFor(a, "quality"), valueFor(b, "quality"));
  });
  Value names = Value::array();
  // The names line up one-to-one with the sorted qualities; an entry without "desp" still adds one
  // name.
  for (const auto& entry : qualities) names.push_back(stringValue(valueFor(entry, "desp")));
  info["qualities"] = qualities;
  info["qualityDescription"] = names;
  return info;
}

Value VideoCloudMoviePlayer::defaultEntry(const Value& playInfo) {
  const Value& qualities = valueFor(playInfo, "qualities");
  // No entries gives null, which the reply handler treats as "leave the content URL alone".
  if (!qualities.is_array() || qualities.empty()) return nullptr;
  const Value& wanted = valueFor(playInfo, "defaultquality");
  for (const auto& entry : qualities) {
    if (valueFor(entry, "quality") == wanted) return entry;
  }
  // When nothing matches defaultquality, or it is absent, the lowest quality after sorting plays.
  return qualities.front();
}

void VideoCloudMoviePlayer::finish(int serial, const std::function<void(VideoCloudMoviePlayer&)>& action) {
  // The serial a callback captured no longer matches once the request was finished, cancelled or
  // restarted.
  if (serial != serial_) return;  // cancelled, timed out or replaced
  // Bumping the serial turns every other pending outcome of this request (reply, error or
  // time-out) into a no-op.
  ++serial_;
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  // Holds a strong reference while the action runs, so a block that drops the last owner cannot
  // destroy the player during the call.
  auto keep = std::static_pointer_cast<VideoCloudMoviePlayer>(shared_from_this());
  action(*this);
}

void VideoCloudMoviePlayer::startRequestPlayInfo() {
  // Cancelling first bumps the serial, so callbacks of an earlier request can no longer finish
  // this one.
  cancelRequestPlayInfo();
  const int serial = serial_;
  // Callbacks hold only a weak reference, so a pending request or timer does not keep the player
  // alive.
  std::weak_ptr<VideoCloudMoviePlayer> weak = std::static_pointer_cast<VideoCloudMoviePlayer>(shared_from_this());
  auto fail = [weak, serial](const std::string& error) {
    if (auto self = weak.lock()) {
      self->finish(serial, [error](VideoCloudMoviePlayer& p) {
        if (p.failBlock) p.failBlock(error);
      });
    }
  };
  const std::string base = serviceBaseURL();
  if (userId_.empty() || key_.empty() || base.empty()) {
    // Answered later, like a request: the caller may still be setting up.
    dispatch_async_main([fail] { fail("video cloud account not configured"); });
    return;
  }
  // The timer fails through the same path as the request, so it loses to a reply that finished
  // first; a non-positive timeout falls back to 60 seconds.
  timer_ = NSTimer::scheduledTimerWithTimeInterval(timeoutSeconds > 0 ? timeoutSeconds : 60, false,
                                                   [fail](NSTimer&) { fail("play information request timed out"); });

  const std::string time = std::to_string(static_cast<long long>(std::time(nullptr)));
  const std::string salt = SecureRandom::hexToken(8);
  // For example, user u1, video v9, time 100 and salt s sign
  // "userid=u1&videoid=v9&time=100&salt=s" under the API key, and the same four values are sent
  // beside the hash.
  const std::string hash = Hex::lower(Digest::hmacSha256(key_, signatureText(userId_, videoId, time, salt)));
  auto client = HTTPClient::client();
  client->timeoutInterval = timeoutSeconds > 0 ? timeoutSeconds : 60;
  client->GET(
      base + "/videocloud/playinfo",
      Value{{"userid", userId_}, {"videoid", videoId}, {"time", time}, {"salt", salt}, {"hash", hash}},
      [weak, serial, fail](const HTTPResponse&, const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply that is not an object, or that carries an "error" key, fails; any other object
        // counts as play information.
        if (!reply.is_object() || reply.contains("error")) {
          fail("unreadable play information");
          return;
        }
        self->finish(serial, [reply](VideoCloudMoviePlayer& p) {
          Value info = playInfoFromReply(reply);
          Value entry = defaultEntry(info);
          // The entry's playurl becomes the content URL before the play-info block runs, so the
          // block already sees the new URL.
          if (entry.is_object()) p.setContentURL(stringValue(valueFor(entry, "playurl")));
          if (p.getPlayUrlsBlock) p.getPlayUrlsBlock(info);
        });
      },
      [fail](const HTTPError& error) { fail(error.description()); });
}

void VideoCloudMoviePlayer::cancelRequestPlayInfo() {
  ++serial_;
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
}
