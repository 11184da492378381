/*
 * One registry, made once and never freed, maps ids to file paths and holds every sound now
 * playing, and one mutex guards it. Creating an id checks that the file exists and reuses the id
 * of a path already registered. Each play makes a fresh stream and keeps it in the registry so it
 * outlives the call; the stream is dropped when its handler sees the end or a failure.
 */
#include "AudioServices.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioBackend.h"
#include "foundation/NSFileManager.h"

namespace {
struct Sounds {
  std::mutex mutex;
  std::map<SystemSoundID, std::string> paths;
  // Ids are counted up from 1, so an id that was disposed is not handed out again.
  SystemSoundID next = 1;
  // Sounds now sounding, kept until they end.
  std::vector<std::shared_ptr<AudioStream>> playing;
};
Sounds& sounds() {
  static auto* s = new Sounds();
  return *s;
}
void forget(const AudioStream* stream) {
  auto& s = sounds();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto it = s.playing.begin(); it != s.playing.end(); ++it) {
    if (it->get() == stream) {
      // Only the first matching stream is dropped.
      s.playing.erase(it);
      return;
    }
  }
}
}  // namespace

OSStatus AudioServicesCreateSystemSoundID(const std::string& url, SystemSoundID* outSoundID) {
  if (!outSoundID) return kAudioServicesBadSpecifierSizeError;
  std::string path = AudioStream::localPath(url);
  auto& fm = NSFileManager::defaultManager();
  // URLs of other schemes fail as not found too, because localPath gives "" for them.
  if (path.empty() || !fm.fileExistsAtPath(path) || fm.isDirectory(path)) return kAudioFileFileNotFoundError;
  auto& s = sounds();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& [id, known] : s.paths) {
    if (known == path) {
      *outSoundID = id;
      return kAudioServicesNoError;
    }
  }
  SystemSoundID id = s.next++;
  s.paths[id] = path;
  *outSoundID = id;
  return kAudioServicesNoError;
}

void AudioServicesPlaySystemSound(SystemSoundID soundID) {
  std::string path = AudioServicesSystemSoundPath(soundID);
  if (path.empty()) return;
  auto stream = AudioBackend::shared()->makeStream();
  // The handler keys on the raw pointer rather than the shared_ptr; capturing the shared_ptr would
  // make the stream own itself through its own handler.
  const AudioStream* key = stream.get();
  stream->setHandler([key](AudioEvent event, const std::string&) {
    if (event == AudioEvent::Ended || event == AudioEvent::Failed) forget(key);
  });
  {
    // The stream is registered before load and play, so the registry already owns it by the time
    // any event could release it.
    auto& s = sounds();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.playing.push_back(stream);
  }
  stream->load(path);
  stream->play();
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID) {
  auto& s = sounds();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An unknown id gives the bad-property error; sounds of the id that are still playing go on.
  return s.paths.erase(soundID) ? kAudioServicesNoError : kAudioServicesBadPropertySizeError;
}

std::string AudioServicesSystemSoundPath(SystemSoundID soundID) {
  auto& s = sounds();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.paths.find(soundID);
  return it == s.paths.end() ? std::string() : it->second;
}

std::size_t AudioServicesSystemSoundCount() {
  auto& s = sounds();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.paths.size();
}
