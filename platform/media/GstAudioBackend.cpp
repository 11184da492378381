#include "GstAudioBackend.h"

#include "GstAudioStream.h"

// GStreamer starts with the first pipeline, on the queue that makes pipelines.
GstAudioBackend::GstAudioBackend() = default;

std::shared_ptr<AudioStream> GstAudioBackend::makeStream(const AudioStreamOptions& options) {
  return std::make_shared<GstAudioStream>(options, audioSinkSetting());
}
