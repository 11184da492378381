#include "MPMoviePlayerController.h"

#include "AudioBackend.h"
#include "foundation/NSNotificationCenter.h"
#include <cairo.h>

#include "foundation/NSRunLoop.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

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
    self->showFrame(frame);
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

std::shared_ptr<UIView> MPMoviePlayerController::view() {
  if (!view_) {
    view_ = UIView::create();
    view_->setBackgroundColor(UIColor::blackColor());
  }
  return view_;
}

void MPMoviePlayerController::showFrame(const VideoFrame& frame) {
  if (!view_ || frame.width <= 0 || frame.height <= 0) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < frame.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    const unsigned char* px = frame.rgba.data() + std::size_t(y) * frame.width * 4;
    for (int x = 0; x < frame.width; ++x, px += 4) {
      std::uint32_t a = px[3];
      row[x] = (a << 24) | ((px[0] * a / 255) << 16) | ((px[1] * a / 255) << 8) | (px[2] * a / 255);
    }
  }
  cairo_surface_mark_dirty(surface);
  auto layer = view_->layer();
  layer->setContents(std::make_shared<UIImage>(surface, "movie"));
  cairo_surface_destroy(surface);
  switch (scalingMode) {
    case MPMovieScalingModeNone: layer->setContentsGravity(kCAGravityCenter); break;
    case MPMovieScalingModeAspectFill: layer->setContentsGravity(kCAGravityResizeAspectFill); break;
    case MPMovieScalingModeFill: layer->setContentsGravity(kCAGravityResize); break;
    default: layer->setContentsGravity(kCAGravityResizeAspect); break;
  }
}
