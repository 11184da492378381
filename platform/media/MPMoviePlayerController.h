#pragma once
// A movie (or sound) player for a URL: a local file or an http(s) stream. Its notifications
// carry the player as object and are posted on the main queue after the change, never from
// inside a call on the player:
//   MPMovieDurationAvailableNotification      once the length is known
//   MPMoviePlayerLoadStateDidChangeNotification when loadState changes
//   MPMoviePlayerPlaybackStateDidChangeNotification when playbackState changes
//   MPMoviePlayerPlaybackDidFinishNotification  at the end, after an error, or after stop(), with
//     userInfo {MPMoviePlayerPlaybackDidFinishReasonUserInfoKey: reason} (and "error" on errors)
// The player's view shows the newest video picture as its layer's contents, fitted by
// scalingMode; setFrameHandler also hands each picture to whoever wants it.
// Buffering makes loadState Stalled until data flows again (then Playable); a seek shows as
// SeekingForward/SeekingBackward until it has landed, then as the state before it. An empty
// content URL loads nothing. The sound follows the application music player's volume.
#include <functional>
#include <memory>
#include <string>

#include "AudioStream.h"
#include "foundation/Value.h"

inline const std::string MPMovieDurationAvailableNotification = "MPMovieDurationAvailableNotification";
inline const std::string MPMoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
inline const std::string MPMoviePlayerPlaybackStateDidChangeNotification =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline const std::string MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline const std::string MPMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum MPMovieFinishReason {
  MPMovieFinishReasonPlaybackEnded = 0,
  MPMovieFinishReasonPlaybackError = 1,
  MPMovieFinishReasonUserExited = 2,
};
enum MPMoviePlaybackState {
  MPMoviePlaybackStateStopped = 0,
  MPMoviePlaybackStatePlaying = 1,
  MPMoviePlaybackStatePaused = 2,
  MPMoviePlaybackStateInterrupted = 3,
  MPMoviePlaybackStateSeekingForward = 4,
  MPMoviePlaybackStateSeekingBackward = 5,
};
// Bit flags.
enum MPMovieLoadState {
  MPMovieLoadStateUnknown = 0,
  MPMovieLoadStatePlayable = 1 << 0,
  MPMovieLoadStatePlaythroughOK = 1 << 1,
  MPMovieLoadStateStalled = 1 << 2,
};
enum MPMovieScalingMode {
  MPMovieScalingModeNone = 0,
  MPMovieScalingModeAspectFit = 1,
  MPMovieScalingModeAspectFill = 2,
  MPMovieScalingModeFill = 3,
};
enum MPMovieControlStyle {
  MPMovieControlStyleNone = 0,
  MPMovieControlStyleEmbedded = 1,
  MPMovieControlStyleFullscreen = 2,
  MPMovieControlStyleDefault = MPMovieControlStyleEmbedded,
};

class UIImage;
class UIView;

class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController> {
 public:
  static std::shared_ptr<MPMoviePlayerController> initWithContentURL(const std::string& url);
  virtual ~MPMoviePlayerController();

  const std::string& contentURL() const { return url_; }
  // Stops what plays; the new URL loads with the next prepareToPlay or play ("" loads nothing).
  void setContentURL(const std::string& url);

  void prepareToPlay();
  // After the clip has played to its end, play starts it again from the beginning.
  void play();
  void pause();
  void stop();
  // While a seek is under way this reads the time asked for (a stream cannot tell its position
  // in the middle of a seek).
  double currentPlaybackTime() const;
  void setCurrentPlaybackTime(double seconds);
  // Seconds; 0 while unknown (never NaN or infinite).
  double duration() const;
  MPMoviePlaybackState playbackState() const { return playbackState_; }
  int loadState() const { return loadState_; }

  // Made on first use; black until the first picture.
  std::shared_ptr<UIView> view();

  MPMovieScalingMode scalingMode() const { return scalingMode_; }
  // Re-fits the picture on view at once.
  void setScalingMode(MPMovieScalingMode mode);
  MPMovieControlStyle controlStyle = MPMovieControlStyleDefault;
  bool shouldAutoplay = true;

  // A picture as an image (premultiplied, as drawing wants it); null for an empty picture.
  static std::shared_ptr<UIImage> imageFromFrame(const VideoFrame& frame);

  // The newest video picture (empty before the first), and a block told of each new one.
  const VideoFrame& currentFrame() const { return frame_; }
  void setFrameHandler(std::function<void(const VideoFrame&)> handler) { frameHandler_ = std::move(handler); }

 protected:
  explicit MPMoviePlayerController(std::string url);
  // Observers that need the shared pointer (call once after construction).
  void didCreate();

 private:
  void ensureLoaded();
  void applyGravity();
  void handle(AudioEvent event, const std::string& message);
  void setPlaybackState(MPMoviePlaybackState state);
  void setLoadState(int state);
  void postLater(const std::string& name, const Value& userInfo = nullptr);
  void showFrame(const VideoFrame& frame);

  std::string url_;
  std::shared_ptr<AudioStream> stream_;
  MPMoviePlaybackState playbackState_ = MPMoviePlaybackStateStopped;
  // The state a seek interrupted; restored when the seek lands.
  bool seeking_ = false;
  MPMoviePlaybackState beforeSeek_ = MPMoviePlaybackStateStopped;
  double seekTarget_ = 0;
  // Played to its end, and not sought since.
  bool ended_ = false;
  MPMovieScalingMode scalingMode_ = MPMovieScalingModeAspectFit;
  std::shared_ptr<void> volumeObserver_;
  int loadState_ = MPMovieLoadStateUnknown;
  bool durationTold_ = false;
  VideoFrame frame_;
  std::shared_ptr<UIView> view_;
  std::function<void(const VideoFrame&)> frameHandler_;
};
