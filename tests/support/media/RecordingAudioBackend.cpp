/*
 * Keeps a journal and a list of its streams for tests; streams report each call through note,
 * which the journal and load list rely on. Streams are held only weakly, so a stream the program
 * drops falls out of streams() and the lookups built on it, while its journal lines stay. The
 * backend must itself be owned by a shared_ptr, since makeStream calls shared_from_this.
 */
#include "RecordingAudioBackend.h"

std::shared_ptr<AudioStream> RecordingAudioBackend::makeStream(const AudioStreamOptions& options) {
  int id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids start at 1 and are never reused, so with three streams made nextId_ is 4 and streamCount
    // gives 3.
    id = nextId_++;
  }
  auto stream = std::make_shared<RecordingAudioStream>(id, shared_from_this(), options);
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.push_back(stream);
  return stream;
}

std::vector<std::shared_ptr<RecordingAudioStream>> RecordingAudioBackend::streams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<RecordingAudioStream>> out;
  for (const auto& weak : streams_) {
    if (auto s = weak.lock()) out.push_back(s);
  }
  return out;
}

std::shared_ptr<RecordingAudioStream> RecordingAudioBackend::lastStream() const {
  // No lock here: streams() takes the mutex itself, and std::mutex cannot be locked twice by one
  // thread.
  auto all = streams();
  return all.empty() ? nullptr : all.back();
}

std::shared_ptr<RecordingAudioStream> RecordingAudioBackend::streamForUrl(const std::string& url) const {
  auto all = streams();
  // Newest first, so of two live streams with the same url() the later one wins.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->url() == url) return *it;
  }
  return nullptr;
}

std::vector<std::shared_ptr<RecordingAudioStream>> RecordingAudioBackend::playingStreams() const {
  std::vector<std::shared_ptr<RecordingAudioStream>> out;
  for (auto& s : streams()) {
    if (s->isPlaying()) out.push_back(s);
  }
  return out;
}

std::vector<std::string> RecordingAudioBackend::loadedUrls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loaded_;
}

std::vector<std::string> RecordingAudioBackend::journal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return journal_;
}

int RecordingAudioBackend::streamCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nextId_ - 1;
}

void RecordingAudioBackend::clear() {
  // Streams and ids are kept, so ids in the journal go on growing after a clear.
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.clear();
  loaded_.clear();
}

void RecordingAudioBackend::note(int id, const std::string& action) {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.push_back("#" + std::to_string(id) + " " + action);
  // Prefix test: "load a.ogg" adds "a.ogg".
  if (action.rfind("load ", 0) == 0) loaded_.push_back(action.substr(5));
}
