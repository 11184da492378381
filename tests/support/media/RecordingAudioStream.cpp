/*
 * A stream that records each call in its own list and in its backend's journal and moves its
 * position, duration and playing state as a player would. Tests then call the fire methods to post
 * the events a real player would send. Streams reach the backend through a weak pointer, so they
 * outlive it safely and then stop reporting.
 */
#include "RecordingAudioStream.h"

#include <sstream>

#include "RecordingAudioBackend.h"
#include "foundation/NSFileManager.h"

namespace {
// Default stream formatting: 0.5 gives "0.5" and 2.0 gives "2".
std::string number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
}  // namespace

RecordingAudioStream::RecordingAudioStream(int id, std::shared_ptr<RecordingAudioBackend> backend,
                                           AudioStreamOptions options)
    : id_(id), backend_(backend), options_(options) {}

RecordingAudioStream::~RecordingAudioStream() {
  // Reaches only the journal, never actions().
  if (auto backend = backend_.lock()) backend->note(id_, "dispose");
}

void RecordingAudioStream::record(const std::string& action) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(action);
  }
  // The stream's lock is released first, so the two mutexes are never held together.
  if (auto backend = backend_.lock()) backend->note(id_, action);
}

std::vector<std::string> RecordingAudioStream::actions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return actions_;
}

void RecordingAudioStream::load(const std::string& url) {
  beginLoad(url);
  record("load " + url);
  position_ = 0;
  duration_ = 0;
  failed_ = false;
  std::string path = localPath(url);
  // Only local URLs are checked: a missing file, or one with no local path, fails here and posts
  // Failed.
  if (!isRemote(url) && (path.empty() || !NSFileManager::defaultManager().fileExistsAtPath(path))) {
    failed_ = true;
    post(AudioEvent::Failed, "no such file: " + url);
  }
}

// Returns at once and ignores the timeout; readiness here means only that the load did not fail.
bool RecordingAudioStream::waitUntilReady(double) { return !failed_; }

void RecordingAudioStream::play() {
  // Recorded even after a failure, but playing_ then stays false.
  record("play");
  if (!failed_) playing_ = true;
}

void RecordingAudioStream::pause() {
  record("pause");
  playing_ = false;
}

void RecordingAudioStream::stop() {
  record("stop");
  playing_ = false;
  // Unlike pause, stop rewinds to 0.
  position_ = 0;
}

void RecordingAudioStream::seek(double seconds) {
  record("seek " + number(seconds));
  position_ = seconds;
}

void RecordingAudioStream::setVolume(double volume) {
  record("volume " + number(volume));
  volume_ = volume;
}

void RecordingAudioStream::setNumberOfLoops(int loops) {
  record("loops " + std::to_string(loops));
  AudioStream::setNumberOfLoops(loops);
}

void RecordingAudioStream::fireReady(double duration) {
  duration_ = duration;
  post(AudioEvent::Ready);
}

void RecordingAudioStream::fireEnded() {
  // The position lands on the length given to fireReady, 0 if it never fired.
  position_ = duration_;
  playing_ = false;
  post(AudioEvent::Ended);
}

void RecordingAudioStream::fireFailed(const std::string& message) {
  failed_ = true;
  playing_ = false;
  post(AudioEvent::Failed, message);
}

void RecordingAudioStream::fireBuffering(bool started) {
  post(started ? AudioEvent::BufferingStarted : AudioEvent::BufferingEnded);
}

void RecordingAudioStream::fireInterrupted() {
  playing_ = false;
  post(AudioEvent::Interrupted);
}

void RecordingAudioStream::fireSeekCompleted() { post(AudioEvent::SeekCompleted); }
