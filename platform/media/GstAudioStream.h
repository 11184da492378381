#pragma once
// A playbin for one sound. The pipeline and what the bus thread needs live in a shared core,
// so a bus message that arrives while the stream is being destroyed finds a consistent state.
// Pipelines are made on a queue of their own and taken down on another, never on the main
// thread: play, pause and volume asked for before the pipeline exists are applied when it is
// made. A short local sound's pipeline outlives its stream for a while, ready for the file's next
// play. A local sound is ready once its file is found and starts as a sound; one that then
// cannot be decoded reports Failed.
#include <memory>
#include <string>

#include "AudioStream.h"

struct GstStreamCore;
struct BusRoute;
typedef struct _GstElement GstElement;
typedef struct _GSource GSource;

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

  // Short local sounds let go of after they opened are kept ready (a few, the oldest dropped),
  // and the next load of the same file plays from the kept pipeline; all are taken down at exit.
  static std::size_t keptCount();
  static void dropKeptPipelines();

 private:
  void teardown();
  // The make queue's work for one load.
  static void makePipeline(const std::shared_ptr<GstStreamCore>& core, const std::string& where, bool remote,
                           bool video, const std::string& sinkName);
  static void takeDown(const std::shared_ptr<GstStreamCore>& core, GstElement* pipeline, GSource* watch);
  // The make queue's work when a kept pipeline of the file is there.
  static void adopt(const std::shared_ptr<GstStreamCore>& core, GstElement* pipeline, GSource* watch,
                    const std::shared_ptr<BusRoute>& route, double duration);
  bool waitUntilMade(double timeout) const;
  bool waitUntilPrerolled(double timeout) const;

  AudioStreamOptions options_;
  std::string sinkName_;
  std::shared_ptr<GstStreamCore> core_;
  double volume_ = 1;
  bool looksLikeSound_ = false;
  FrameHandler frameHandler_;
};
