#pragma once
// The video-cloud service's movie player: a movie player that first asks the service for a
// video's play information (its qualities and their URLs) and then plays one of them.
//
// Made with the service's account id and API key. startRequestPlayInfo() sends
// GET <videoCloud.baseUrl>/videocloud/playinfo with userid, videoid, time (wall-clock seconds),
// salt and hash, where hash is the hex HMAC-SHA256, under the API key, of
// "userid=<u>&videoid=<v>&time=<t>&salt=<s>" (the values as they are, unescaped). The answer
// becomes a play-info record: the service's reply with `qualities` sorted ascending by
// `quality` and `qualityDescription` (their `desp`s) added; the player's contentURL is then the
// default quality's URL (the first entry whose `quality` equals `defaultquality`, else the first
// entry). Every reply that carries play information reaches the play-info block, whatever its
// `status`; a transport error, a status other than 200, an unreadable reply, a reply that only
// reports an error, or the time-out (a run-loop timer) reach the fail block. Both run on the main
// queue, at most once per request, and never after cancelRequestPlayInfo() or once the player is
// gone. Without an account id or key nothing is sent and the fail block runs.
#include <functional>
#include <memory>
#include <string>

#include "foundation/ValueFwd.h"
#include "media/MPMoviePlayerController.h"

class NSTimer;

class VideoCloudMoviePlayer : public MPMoviePlayerController {
 public:
  using FailBlock = std::function<void(const std::string& error)>;
  using PlayInfoBlock = std::function<void(const Value& playInfo)>;

  static std::shared_ptr<VideoCloudMoviePlayer> initWithUserId(const std::string& userId, const std::string& key);
  ~VideoCloudMoviePlayer() override;

  std::string videoId;
  // Seconds before an unanswered request fails.
  double timeoutSeconds = 60;
  FailBlock failBlock;
  PlayInfoBlock getPlayUrlsBlock;

  void startRequestPlayInfo();
  void cancelRequestPlayInfo();
  bool isRequesting() const { return timer_ != nullptr; }

  // The service's address: the setting "videoCloud.baseUrl".
  static std::string serviceBaseURL();
  // The signed text of one request.
  static std::string signatureText(const std::string& userId, const std::string& videoId, const std::string& time,
                                   const std::string& salt);
  // The record handed to the play-info block, made from the service's reply.
  static Value playInfoFromReply(const Value& reply);
  // The entry of `playInfo`'s qualities that plays first (null when there is none).
  static Value defaultEntry(const Value& playInfo);

 private:
  VideoCloudMoviePlayer(std::string userId, std::string key);
  void finish(int serial, const std::function<void(VideoCloudMoviePlayer&)>& action);

  std::string userId_;
  std::string key_;
  int serial_ = 0;
  std::shared_ptr<NSTimer> timer_;
};
