#include "MPMoviePlayerController.h"

#include "AudioBackend.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(const std::string& url) {
  return std::shared_ptr<MPMoviePlayerController>(new MPMoviePlayerController(url));
}

MPMoviePlayerController::~MPMoviePlayerController() {
  if (stream_) {
    stream_->setHandler(nullptr);
    stream_->stop();
  }
}

void MPMoviePlayerController::setContentURL(const std::string& url) {
  if (stream_) {
    stream_->setHandler(nullptr);
    stream_->setFrameHandler(nullptr);
    stream_->stop();
    stream_.reset();
  }
  url_ = url;
  durationTold_ = false;
  setLoadState(MPMovieLoadStateUnknown);
  setPlaybackState(MPMoviePlaybackStateStopped);
}

void MPMoviePlayerController::ensureLoaded() {
  if (stream_) return;
  AudioStreamOptions options;
  options.video = true;
  stream_ = AudioBackend::shared()->makeStream(options);
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  stream_->setHandler([weak](AudioEvent event, const std::string& message) {
    if (auto self = weak.lock()) self->handle(event, message);
  });
  stream_->setFrameHandler([weak](const VideoFrame& frame) {
    auto self = weak.lock();
    if (!self) return;
    self->frame_ = frame;
    if (self->frameHandler_) self->frameHandler_(frame);
  });
  stream_->load(url_);
}

void MPMoviePlayerController::prepareToPlay() { ensureLoaded(); }

void MPMoviePlayerController::play() {
  ensureLoaded();
  if (playbackState_ == MPMoviePlaybackStatePlaying) return;
  stream_->play();
  setPlaybackState(MPMoviePlaybackStatePlaying);
}

void MPMoviePlayerController::pause() {
  if (!stream_ || playbackState_ != MPMoviePlaybackStatePlaying) return;
  stream_->pause();
  setPlaybackState(MPMoviePlaybackStatePaused);
}

void MPMoviePlayerController::stop() {
  if (!stream_) return;
  bool wasActive = playbackState_ != MPMoviePlaybackStateStopped;
  stream_->stop();
  setPlaybackState(MPMoviePlaybackStateStopped);
  if (wasActive) {
    postLater(MPMoviePlayerPlaybackDidFinishNotification,
              Value{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMovieFinishReasonUserExited}});
  }
}

double MPMoviePlayerController::currentPlaybackTime() const { return stream_ ? stream_->position() : 0; }

void MPMoviePlayerController::setCurrentPlaybackTime(double seconds) {
  ensureLoaded();
  stream_->seek(seconds < 0 ? 0 : seconds);
}

double MPMoviePlayerController::duration() const { return stream_ ? stream_->duration() : 0; }

void MPMoviePlayerController::handle(AudioEvent event, const std::string& message) {
  switch (event) {
    case AudioEvent::Ready:
      setLoadState(MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);
      [[fallthrough]];
    case AudioEvent::DurationChanged:
      if (!durationTold_ && stream_->duration() > 0) {
        durationTold_ = true;
        postLater(MPMovieDurationAvailableNotification);
      }
      break;
    case AudioEvent::Ended:
      setPlaybackState(MPMoviePlaybackStateStopped);
      postLater(MPMoviePlayerPlaybackDidFinishNotification,
                Value{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMovieFinishReasonPlaybackEnded}});
      break;
    case AudioEvent::Failed:
      setLoadState(MPMovieLoadStateUnknown);
      setPlaybackState(MPMoviePlaybackStateStopped);
      postLater(MPMoviePlayerPlaybackDidFinishNotification,
                Value{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, MPMovieFinishReasonPlaybackError},
                      {"error", message}});
      break;
  }
}

void MPMoviePlayerController::setPlaybackState(MPMoviePlaybackState state) {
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
  std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
  dispatch_async_main([weak, name, userInfo] {
    if (auto self = weak.lock()) {
      NSNotificationCenter::defaultCenter().postNotificationName(name, self.get(), userInfo);
    }
  });
}
