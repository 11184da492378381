#pragma once
// GStreamer playback: a playbin per stream, local files and http(s) streams.
#include "AudioBackend.h"

class GstAudioBackend : public AudioBackend {
 public:
  GstAudioBackend();
  std::shared_ptr<AudioStream> makeStream(const AudioStreamOptions& options = {}) override;
  std::string name() const override { return "gstreamer"; }
};
