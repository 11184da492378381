#include "GstAudioBackend.h"

#include "GstAudioStream.h"
#include "GstBusWatcher.h"

GstAudioBackend::GstAudioBackend() { GstBusWatcher::shared(); }

std::shared_ptr<AudioStream> GstAudioBackend::makeStream(const AudioStreamOptions& options) {
  return std::make_shared<GstAudioStream>(options, audioSinkSetting());
}
