/*
 * Each player wraps one stream from the shared audio backend. A player comes from a file URL or
 * from data written to a temporary file, and that file is deleted with the player. The player
 * keeps its own playing flag and a remembered position after stop. Stream events arrive through a
 * weak handler: the end of playback rewinds the stream and reports success, and a failure reports
 * the error.
 */
#include "AVAudioPlayer.h"

#include <atomic>

#include "AudioBackend.h"
#include "foundation/NSFileManager.h"

namespace {
// How long making a player may wait for a local file to be opened and understood.
constexpr double kOpenTimeout = 5.0;
}  // namespace

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::initWithContentsOfURL(const std::string& url, std::string* error) {
  std::string path = AudioStream::localPath(url);
  if (path.empty()) {
    if (error) *error = "not a file URL: " + url;
    return nullptr;
  }
  // Ownership is shared before open is called, because open takes weak_from_this for the stream's
  // handler.
  std::shared_ptr<AVAudioPlayer> player(new AVAudioPlayer());
  if (!player->open(path, error)) return nullptr;
  return player;
}

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::initWithData(const std::string& data, std::string* error) {
  if (data.empty()) {
    if (error) *error = "no data";
    return nullptr;
  }
  static std::atomic<int> counter{0};
  std::string file = stringByAppendingPathComponent(
      NSTemporaryDirectory(), "audio-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  if (!NSFileManager::defaultManager().createFileAtPath(file, data, 0600)) {
    if (error) *error = "cannot write the sound";
    return nullptr;
  }
  std::shared_ptr<AVAudioPlayer> player(new AVAudioPlayer());
  // Set before open, so a failed open still deletes the file when the discarded player is
  // destroyed.
  player->dataFile_ = file;
  if (!player->open(file, error)) return nullptr;
  return player;
}

AVAudioPlayer::~AVAudioPlayer() {
  if (stream_) {
    stream_->setHandler(nullptr);
    stream_->stop();
  }
  stream_.reset();
  if (!dataFile_.empty()) NSFileManager::defaultManager().removeItemAtPath(dataFile_);
}

bool AVAudioPlayer::open(const std::string& path, std::string* error) {
  url_ = path;
  if (!NSFileManager::defaultManager().fileExistsAtPath(path) || NSFileManager::defaultManager().isDirectory(path)) {
    if (error) *error = "no such file: " + path;
    return false;
  }
  stream_ = AudioBackend::shared()->makeStream();
  std::weak_ptr<AVAudioPlayer> weak = weak_from_this();
  stream_->setHandler([weak](AudioEvent event, const std::string& message) {
    if (auto self = weak.lock()) self->handle(event, message);
  });
  stream_->setVolume(volume_);
  stream_->load(path);
  // Waits at most kOpenTimeout (5 s). On failure the stream is dropped, so prepareToPlay and play
  // report false.
  if (!stream_->waitUntilReady(kOpenTimeout)) {
    if (error) *error = "cannot play " + path;
    stream_->setHandler(nullptr);
    stream_.reset();
    return false;
  }
  return true;
}

void AVAudioPlayer::handle(AudioEvent event, const std::string& message) {
  if (event == AudioEvent::Ended) {
    // An end that arrives while not playing, for example after pause, is ignored.
    if (!playing_) return;
    playing_ = false;
    // The remembered position is cleared so the next play starts wherever the stream's stop left
    // it.
    stoppedAt_ = -1;
    stream_->stop();  // back to the start, as a finished player is
    if (auto d = delegate.lock()) d->audioPlayerDidFinishPlaying(*this, true);
  } else if (event == AudioEvent::Failed) {
    bool was = playing_;
    playing_ = false;
    if (auto d = delegate.lock()) {
      d->audioPlayerDecodeErrorDidOccur(*this, message);
      // Finished (false) is reported only when the failure interrupted playback.
      if (was) d->audioPlayerDidFinishPlaying(*this, false);
    }
  }
}

bool AVAudioPlayer::prepareToPlay() { return stream_ != nullptr; }

bool AVAudioPlayer::play() {
  if (!stream_) return false;
  if (playing_) return true;
  // Resumes at the position that stop recorded, then clears it so later plays use the stream's own
  // position.
  if (stoppedAt_ >= 0) {
    stream_->seek(stoppedAt_);
    stoppedAt_ = -1;
  }
  playing_ = true;
  stream_->play();
  return true;
}

void AVAudioPlayer::pause() {
  if (!stream_ || !playing_) return;
  playing_ = false;
  stream_->pause();
}

void AVAudioPlayer::stop() {
  if (!stream_) return;
  // The position is read before stop, since stopping the stream moves it back to the start.
  double at = stream_->position();
  playing_ = false;
  stream_->stop();
  stoppedAt_ = at;
}

bool AVAudioPlayer::isPlaying() const { return playing_; }

void AVAudioPlayer::setNumberOfLoops(int loops) {
  numberOfLoops_ = loops;
  if (stream_) stream_->setNumberOfLoops(loops);
}

void AVAudioPlayer::setVolume(float volume) {
  // Kept within 0 to 1, for example 1.5 becomes 1 and -0.2 becomes 0.
  volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
  if (stream_) stream_->setVolume(volume_);
}

double AVAudioPlayer::currentTime() const {
  if (!stream_) return 0;
  if (stoppedAt_ >= 0) return stoppedAt_;
  return stream_->position();
}

void AVAudioPlayer::setCurrentTime(double seconds) {
  if (!stream_) return;
  if (seconds < 0) seconds = 0;
  // While stopped, only the remembered position changes; play seeks the stream to it later.
  if (stoppedAt_ >= 0) stoppedAt_ = seconds;
  else stream_->seek(seconds);
}

double AVAudioPlayer::duration() const { return stream_ ? stream_->duration() : 0; }
