/*
 * Makes and loads its stream on the first start, then tracks playing and paused in two flags, set
 * by its own calls and by the stream's events. A failure sticks, so later starts do nothing.
 */
#include "AudioStreamer.h"

#include "AudioBackend.h"

std::shared_ptr<AudioStreamer> AudioStreamer::initWithURL(const std::string& url) {
  return std::shared_ptr<AudioStreamer>(new AudioStreamer(url));
}

AudioStreamer::~AudioStreamer() {
  if (stream_) {
    stream_->setHandler(nullptr);
    stream_->stop();
  }
}

void AudioStreamer::start() {
  if (!stream_) {
    stream_ = AudioBackend::shared()->makeStream();
    std::weak_ptr<AudioStreamer> weak = weak_from_this();
    // The handler holds the streamer weakly, so the stream it owns does not keep it alive.
    stream_->setHandler([weak](AudioEvent event, const std::string&) {
      if (auto self = weak.lock()) self->handle(event);
    });
    stream_->load(url_);
  }
  if (failed_) return;
  stream_->play();
  playing_ = true;
  paused_ = false;
}

void AudioStreamer::pause() {
  // Only a playing streamer pauses, so an idle or stopped streamer does not become paused.
  if (!stream_ || !playing_) return;
  stream_->pause();
  playing_ = false;
  paused_ = true;
}

void AudioStreamer::stop() {
  if (!stream_) return;
  stream_->stop();
  playing_ = false;
  paused_ = false;
}

double AudioStreamer::progress() const { return stream_ ? stream_->position() : 0; }

double AudioStreamer::duration() const { return stream_ ? stream_->duration() : 0; }

void AudioStreamer::handle(AudioEvent event) {
  if (event == AudioEvent::Ended) {
    playing_ = false;
    paused_ = false;
    // Stopping at the end rewinds the stream, so the next start plays from the beginning.
    stream_->stop();
  } else if (event == AudioEvent::Failed) {
    playing_ = false;
    paused_ = false;
    failed_ = true;
  }
}
