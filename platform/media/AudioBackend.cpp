/*
 * Keeps the process-wide backend in one slot that is allocated once and guarded by a mutex.
 * shared() makes the GStreamer backend on first use when none is installed.
 */
#include "AudioBackend.h"

#include <cstdlib>
#include <mutex>

#include "GstAudioBackend.h"
#include "foundation/Settings.h"

namespace {
std::mutex& backendMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<AudioBackend>& installed() {
  static auto* backend = new std::shared_ptr<AudioBackend>();
  return *backend;
}
}  // namespace

std::shared_ptr<AudioBackend> AudioBackend::shared() {
  std::lock_guard<std::mutex> lock(backendMutex());
  auto& backend = installed();
  if (!backend) backend = std::make_shared<GstAudioBackend>();
  return backend;
}

void AudioBackend::setShared(std::shared_ptr<AudioBackend> backend) {
  std::lock_guard<std::mutex> lock(backendMutex());
  installed() = std::move(backend);
}

std::string AudioBackend::audioSinkSetting() {
  // The environment variable wins over the setting when it is set and not empty; when neither
  // gives a name, the answer is "auto".
  if (const char* env = std::getenv("KP_AUDIO_SINK"); env && *env) return env;
  std::string s = Settings::shared().string("media.audioSink");
  return s.empty() ? "auto" : s;
}
