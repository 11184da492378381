#pragma once
// A stream that plays nothing and records what it was asked to do. A test drives its life:
// fireReady, fireEnded and fireFailed queue the events as a real backend would. A local file
// that does not exist fails at once, as it does with GStreamer.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/AudioStream.h"

class RecordingAudioBackend;

class RecordingAudioStream : public AudioStream {
 public:
  RecordingAudioStream(int id, std::shared_ptr<RecordingAudioBackend> backend, AudioStreamOptions options);
  ~RecordingAudioStream() override;

  void load(const std::string& url) override;
  bool waitUntilReady(double timeout) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(double seconds) override;
  double position() const override { return position_; }
  double duration() const override { return duration_; }
  void setVolume(double volume) override;
  bool isPlaying() const override { return playing_; }
  void setNumberOfLoops(int loops) override;

  // What a test looks at.
  int id() const { return id_; }
  double volume() const { return volume_; }
  bool video() const { return options_.video; }
  // "load <url>", "play", "pause", "stop", "seek <s>", "volume <v>", "loops <n>" in order.
  std::vector<std::string> actions() const;
  bool failed() const { return failed_; }

  // What a test does: the sound is ready (with its length), has played to its end, or failed.
  void fireReady(double duration = 1.0);
  void fireEnded();
  void fireFailed(const std::string& message = "playback failed");
  // Buffering ran dry (true) or has enough again (false); the sound device was taken; the last
  // seek landed.
  void fireBuffering(bool started);
  void fireInterrupted();
  void fireSeekCompleted();
  void setPosition(double seconds) { position_ = seconds; }

 private:
  void record(const std::string& action);

  int id_;
  std::weak_ptr<RecordingAudioBackend> backend_;
  AudioStreamOptions options_;
  mutable std::mutex mutex_;
  std::vector<std::string> actions_;
  double position_ = 0;
  double duration_ = 0;
  double volume_ = 1;
  bool playing_ = false;
  bool failed_ = false;
};
