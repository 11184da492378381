/*
 * Plays a URL through a video-enabled stream from the audio backend, and turns the stream's events
 * into playback and load states that are announced by notifications posted later on the main
 * queue. The stream is made lazily by ensureLoaded on prepareToPlay, play or a seek, and is torn
 * down by setContentURL or the destructor. Its callbacks and the volume observer hold only weak
 * references, so events that arrive after the player is gone do nothing. The seeking_, beforeSeek_
 * and ended_ flags let play and pause made during a seek take effect when SeekCompleted arrives.
 * Each decoded frame is kept, drawn on the view's layer as a cairo image and passed to the frame
 * handler.
 */
#include "MPMoviePlayerController.h"

#include <cmath>

#include "AudioBackend.h"
#include "MPMusicPlayerController.h"
#include "foundation/NSNotificationCenter.h"
#include <cairo.h>

#include "foundation/NSRunLoop.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

namespace {
// Clamps stream times so that NaN, infinities and negatives all read as 0. For example, NaN gives
// 0, -1 gives 0 and 12.5 stays 12.5.
double finiteOrZero(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
}  // namespace

// didCreate runs after the shared_ptr owns the object, because weak_from_this yields nothing
// during construction.
std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(const std::string& url) {
  std::shared_ptr<MPMoviePlayerController> player(new MPMoviePlayerController(url));
  player->didCreate();
  return player;
}

MPMoviePlayerController::MPMoviePlayerController(std::string url) : url_(std::move(url)) {}

void MPMoviePlayerController::didCreate() {
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  // On each change the observer reads the application music player's current volume rather than
  // the notification. It does nothing while no stream is loaded, because ensureLoaded sets the
  // volume when it makes the stream.
  volumeObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
      MPMusicPlayerControllerVolumeDidChangeNotification, nullptr, [weak](const NSNotification&) {
        auto self = weak.lock();
        if (self && self->stream_) self->stream_->setVolume(MPMusicPlayerController::applicationMusicPlayer().volume());
      });
}

MPMoviePlayerController::~MPMoviePlayerController() {
  if (stream_) {
    stream_->setHandler(nullptr);
    stream_->stop();
  }
}

void MPMoviePlayerController::setContentURL(const std::string& url) {
  if (stream_) {
    // Both callbacks are detached before stop, so the old stream cannot change this player's state
    // or picture after the URL has changed.
    stream_->setHandler(nullptr);
    stream_->setFrameHandler(nullptr);
    stream_->stop();
    stream_.reset();
  }
  url_ = url;
  // Resetting the flags lets the new URL announce its duration again. The two setters post change
  // notifications only if the state actually differs.
  durationTold_ = false;
  seeking_ = false;
  ended_ = false;
  setLoadState(MPMovieLoadStateUnknown);
  setPlaybackState(MPMoviePlaybackStateStopped);
}

void MPMoviePlayerController::ensureLoaded() {
  // Returns at once if a stream exists or the URL is empty, so callers must check stream_
  // afterwards.
  if (stream_ || url_.empty()) return;
  AudioStreamOptions options;
  options.video = true;
  stream_ = AudioBackend::shared()->makeStream(options);
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  // The callbacks capture a weak pointer, so the stream never keeps the player alive.
  stream_->setHandler([weak](AudioEvent event, const std::string& message) {
    if (auto self = weak.lock()) self->handle(event, message);
  });
  stream_->setFrameHandler([weak](const VideoFrame& frame) {
    auto self = weak.lock();
    if (!self) return;
    // The frame is stored first for currentFrame, then drawn if a view exists, then handed to the
    // client's handler.
    self->frame_ = frame;
    self->showFrame(frame);
    if (self->frameHandler_) self->frameHandler_(frame);
  });
  // The volume is set before load, so the first sound already uses the app-wide level.
  stream_->setVolume(MPMusicPlayerController::applicationMusicPlayer().volume());
  stream_->load(url_);
}

void MPMoviePlayerController::prepareToPlay() { ensureLoaded(); }

void MPMoviePlayerController::play() {
  ensureLoaded();
  if (!stream_) return;
  // While a seek is pending, playbackState_ shows Seeking*. The wanted state goes into beforeSeek_
  // instead, and the SeekCompleted event applies it.
  if (seeking_) {
    // Playing once the seek lands.
    stream_->play();
    beforeSeek_ = MPMoviePlaybackStatePlaying;
    return;
  }
  if (playbackState_ == MPMoviePlaybackStatePlaying) return;
  // Only after Ended does play rewind to 0. Any seek or stop clears ended_, so a seek to 30s after
  // the end plays from 30s.
  if (ended_) {
    ended_ = false;
    stream_->seek(0);
  }
  stream_->play();
  setPlaybackState(MPMoviePlaybackStatePlaying);
}

void MPMoviePlayerController::pause() {
  if (!stream_) return;
  if (seeking_) {
    // Paused once the seek lands.
    stream_->pause();
    beforeSeek_ = MPMoviePlaybackStatePaused;
    return;
  }
  // Only a Playing or Interrupted player can be paused. Pausing when Stopped or already Paused
  // posts nothing.
  if (playbackState_ != MPMoviePlaybackStatePlaying && playbackState_ != MPMoviePlaybackStateInterrupted) return;
  stream_->pause();
  setPlaybackState(MPMoviePlaybackStatePaused);
}

void MPMoviePlayerController::stop() {
  seeking_ = false;
  ended_ = false;
  if (!stream_) return;
  // The UserExited finish is posted only if the player was not already Stopped, so a second stop,
  // or a stop after the clip ended, posts nothing.
  bool wasActive = playbackState_ != MPMoviePlaybackStateStopped;
  stream_->stop();
  setPlaybackState(MPMoviePlaybackStateStopped);
  if (wasActive) {
    postLater(MPMoviePlayerPlaybackDidFinishNotification,
              Value{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMovieFinishReasonUserExited}});
  }
}

double MPMoviePlayerController::currentPlaybackTime() const {
  if (!stream_) return 0;
  // During a seek the target is returned. For example, after setCurrentPlaybackTime(42) this reads
  // 42 until SeekCompleted.
  if (seeking_) return seekTarget_;
  return finiteOrZero(stream_->position());
}

void MPMoviePlayerController::setCurrentPlaybackTime(double seconds) {
  ensureLoaded();
  if (!stream_) return;
  seconds = finiteOrZero(seconds);
  const double from = currentPlaybackTime();
  // Only the first of back-to-back seeks records the prior state. A second seek before the first
  // lands therefore still restores, say, Playing rather than SeekingForward.
  if (!seeking_) beforeSeek_ = playbackState_;
  seeking_ = true;
  ended_ = false;
  seekTarget_ = seconds;
  stream_->seek(seconds);
  // The direction is compared against currentPlaybackTime, which during an earlier seek is that
  // seek's target. Going from 10s to 5s shows SeekingBackward, and an equal target counts as
  // forward.
  setPlaybackState(seconds >= from ? MPMoviePlaybackStateSeekingForward : MPMoviePlaybackStateSeekingBackward);
}

double MPMoviePlayerController::duration() const { return stream_ ? finiteOrZero(stream_->duration()) : 0; }

void MPMoviePlayerController::handle(AudioEvent event, const std::string& message) {
  switch (event) {
    case AudioEvent::Ready:
      // Ready falls through to the duration check, so a length already known on Ready is announced
      // at once.
      setLoadState(MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);
      [[fallthrough]];
    case AudioEvent::DurationChanged:
      // durationTold_ limits the duration notification to once per URL. A zero, negative or NaN
      // length waits for a later DurationChanged.
      if (!durationTold_ && stream_->duration() > 0) {
        durationTold_ = true;
        postLater(MPMovieDurationAvailableNotification);
      }
      break;
    case AudioEvent::Ended:
      // Ended cancels a pending seek and sets ended_ so the next play rewinds.
      seeking_ = false;
      ended_ = true;
      setPlaybackState(MPMoviePlaybackStateStopped);
      postLater(MPMoviePlayerPlaybackDidFinishNotification,
                Value{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMovieFinishReasonPlaybackEnded}});
      break;
    case AudioEvent::BufferingStarted:
      // Stalled replaces the whole flag set, and BufferingEnded sets only Playable, so
      // PlaythroughOK from Ready does not come back.
      setLoadState(MPMovieLoadStateStalled);
      break;
    case AudioEvent::BufferingEnded:
      setLoadState(MPMovieLoadStatePlayable);
      break;
    case AudioEvent::Interrupted:
      seeking_ = false;
      setPlaybackState(MPMoviePlaybackStateInterrupted);
      break;
    case AudioEvent::SeekCompleted:
      // A SeekCompleted with no seek pending changes nothing. An example is the rewind that play
      // issues after Ended.
      if (seeking_) {
        seeking_ = false;
        setPlaybackState(beforeSeek_);
      }
      break;
    case AudioEvent::Failed:
      seeking_ = false;
      setLoadState(MPMovieLoadStateUnknown);
      setPlaybackState(MPMoviePlaybackStateStopped);
      // The stream's message goes into userInfo under "error", beside the PlaybackError reason.
      postLater(MPMoviePlayerPlaybackDidFinishNotification,
                Value{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMovieFinishReasonPlaybackError},
                      {"error", message}});
      break;
  }
}

void MPMoviePlayerController::setPlaybackState(MPMoviePlaybackState state) {
  // Posts only on a real change, so setting Stopped while already Stopped posts nothing.
  if (playbackState_ == state) return;
  playbackState_ = state;
  postLater(MPMoviePlayerPlaybackStateDidChangeNotification);
}

void MPMoviePlayerController::setLoadState(int state) {
  if (loadState_ == state) return;
  loadState_ = state;
  postLater(MPMoviePlayerLoadStateDidChangeNotification);
}

void MPMoviePlayerController::postLater(const std::string& name, const Value& userInfo) {
  // Observers read the player's state when the block runs, which may be later than the change that
  // queued it. If the player is gone by then, the weak capture drops the notification.
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  dispatch_async_main([weak, name, userInfo] {
    if (auto self = weak.lock()) {
      NSNotificationCenter::defaultCenter().postNotificationName(name, self.get(), userInfo);
    }
  });
}

std::shared_ptr<UIView> MPMoviePlayerController::view() {
  // The view is made lazily and is not filled from frame_, so it stays black until the next frame
  // arrives.
  if (!view_) {
    view_ = UIView::create();
    view_->setBackgroundColor(UIColor::blackColor());
  }
  return view_;
}

std::shared_ptr<UIImage> MPMoviePlayerController::imageFromFrame(const VideoFrame& frame) {
  // Rejects empty sizes and buffers shorter than width*height*4 bytes. For example, a 2x2 picture
  // needs 16 bytes.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgba.size() < std::size_t(frame.width) * std::size_t(frame.height) * 4) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Destination rows are addressed by cairo's stride, which may exceed width*4, while source rows
  // are packed at width*4.
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < frame.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    const unsigned char* px = frame.rgba.data() + std::size_t(y) * frame.width * 4;
    for (int x = 0; x < frame.width; ++x, px += 4) {
      // Each RGBA pixel becomes one native ARGB32 word. Below full alpha each color is scaled by
      // a/255, so red 200 at alpha 128 gives 200*128/255 = 100.
      const std::uint32_t a = px[3];
      // Decoded video is opaque: no premultiplying then.
      row[x] = a == 255 ? 0xFF000000u | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2]
                        : (a << 24) | ((px[0] * a / 255) << 16) | ((px[1] * a / 255) << 8) | (px[2] * a / 255);
    }
  }
  // mark_dirty is needed after writing surface pixels directly, so that cairo sees them.
  cairo_surface_mark_dirty(surface);
  auto image = std::make_shared<UIImage>(surface, "movie");
  cairo_surface_destroy(surface);
  return image;
}

void MPMoviePlayerController::showFrame(const VideoFrame& frame) {
  // Without a view the frame is still kept in frame_, just not drawn.
  if (!view_) return;
  auto image = imageFromFrame(frame);
  if (!image) return;
  view_->layer()->setContents(image);
  applyGravity();
}

void MPMoviePlayerController::setScalingMode(MPMovieScalingMode mode) {
  scalingMode_ = mode;
  applyGravity();
}

// AspectFit and any unlisted value fall to resize-aspect gravity, matching the default
// scalingMode_.
void MPMoviePlayerController::applyGravity() {
  if (!view_) return;
  auto layer = view_->layer();
  switch (scalingMode_) {
    case MPMovieScalingModeNone: layer->setContentsGravity(kCAGravityCenter); break;
    case MPMovieScalingModeAspectFill: layer->setContentsGravity(kCAGravityResizeAspectFill); break;
    case MPMovieScalingModeFill: layer->setContentsGravity(kCAGravityResize); break;
    default: layer->setContentsGravity(kCAGravityResizeAspect); break;
  }
}
