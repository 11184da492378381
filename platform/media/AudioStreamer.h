#pragma once
// Plays a remote audio URL as it arrives: start, pause, stop. Stopping rewinds; start after a
// stop (or after the end) plays from the beginning.
#include <memory>
#include <string>

#include "AudioStream.h"

class AudioStreamer : public std::enable_shared_from_this<AudioStreamer> {
 public:
  static std::shared_ptr<AudioStreamer> initWithURL(const std::string& url);
  ~AudioStreamer();

  void start();
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isIdle() const { return !playing_ && !paused_; }
  bool failed() const { return failed_; }
  double progress() const;
  double duration() const;
  const std::string& url() const { return url_; }

 private:
  explicit AudioStreamer(std::string url) : url_(std::move(url)) {}
  void handle(AudioEvent event);

  std::string url_;
  std::shared_ptr<AudioStream> stream_;
  bool playing_ = false;
  bool paused_ = false;
  bool failed_ = false;
};
