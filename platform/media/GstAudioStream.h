#pragma once
// A playbin for one sound. The pipeline and what the bus thread needs live in a shared core,
// so a bus message that arrives while the stream is being destroyed finds a consistent state.
// Pipelines are taken down on a queue of their own, never on the main thread.
#include <memory>
#include <string>

#include "AudioStream.h"

struct GstStreamCore;

class GstAudioStream : public AudioStream {
 public:
  GstAudioStream(AudioStreamOptions options, std::string sinkName);
  ~GstAudioStream() override;

  void load(const std::string& url) override;
  bool waitUntilReady(double timeout) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(double seconds) override;
  double position() const override;
  double duration() const override;
  void setVolume(double volume) override;
  bool isPlaying() const override;
  void setFrameHandler(FrameHandler handler) override;

 private:
  void teardown();

  AudioStreamOptions options_;
  std::string sinkName_;
  std::shared_ptr<GstStreamCore> core_;
  double volume_ = 1;
  FrameHandler frameHandler_;
};
