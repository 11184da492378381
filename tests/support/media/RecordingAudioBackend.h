#pragma once
// The test backend: every stream it makes records its calls; the backend keeps a journal of
// all of them ("#<id> <action>", with "#<id> dispose" when a stream is destroyed) and lets a
// test find the streams still alive.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/AudioBackend.h"
#include "RecordingAudioStream.h"

class RecordingAudioBackend : public AudioBackend, public std::enable_shared_from_this<RecordingAudioBackend> {
 public:
  std::shared_ptr<AudioStream> makeStream(const AudioStreamOptions& options = {}) override;
  std::string name() const override { return "recording"; }

  // Streams still alive, in the order they were made.
  std::vector<std::shared_ptr<RecordingAudioStream>> streams() const;
  // The newest live stream, or null.
  std::shared_ptr<RecordingAudioStream> lastStream() const;
  // The live stream that loaded `url` last, or null.
  std::shared_ptr<RecordingAudioStream> streamForUrl(const std::string& url) const;
  // The live streams now playing.
  std::vector<std::shared_ptr<RecordingAudioStream>> playingStreams() const;
  // Every load, in order (also of streams gone since).
  std::vector<std::string> loadedUrls() const;
  std::vector<std::string> journal() const;
  int streamCount() const;  // made so far
  void clear();

  // Called by the streams.
  void note(int id, const std::string& action);

 private:
  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<RecordingAudioStream>> streams_;
  std::vector<std::string> journal_;
  std::vector<std::string> loaded_;
  int nextId_ = 1;
};
