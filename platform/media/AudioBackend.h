#pragma once
// Where sounds are made. The app uses GStreamer; a program may install a backend of its own
// (tests install one that records what it is asked to play).
// The GStreamer audio output is chosen by the environment variable KP_AUDIO_SINK or the
// setting "media.audioSink": "fakesink" (no sound device, real timing), "auto" (default), or
// any GStreamer sink name.
#include <memory>
#include <string>

#include "AudioStream.h"

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::shared_ptr<AudioStream> makeStream(const AudioStreamOptions& options = {}) = 0;
  virtual std::string name() const = 0;

  // The process-wide backend: the one installed, else GStreamer.
  static std::shared_ptr<AudioBackend> shared();
  // Installs a backend; null returns to the default. Streams already made keep theirs.
  static void setShared(std::shared_ptr<AudioBackend> backend);

  // The configured audio sink name ("auto" when nothing is set).
  static std::string audioSinkSetting();
};
