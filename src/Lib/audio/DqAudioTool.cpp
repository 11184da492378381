/*
 * Keeps two process-wide caches keyed by text: streamers by URL for background music, and system
 * sound IDs by bundle resource name. A streamer is created on first play, kept across pauses and
 * removed only by stop; a sound ID stays until it is disposed.
 */
#include "DqAudioTool.h"

#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "media/AudioStreamer.h"

std::map<std::string, std::shared_ptr<AudioStreamer>>& DqAudioTool::musicPlayers() {
  static auto* players = new std::map<std::string, std::shared_ptr<AudioStreamer>>();
  return *players;
}

std::map<std::string, SystemSoundID>& DqAudioTool::soundIDs() {
  static auto* ids = new std::map<std::string, SystemSoundID>();
  return *ids;
}

std::shared_ptr<AudioStreamer> DqAudioTool::getAudioPlayer(const std::string& url) {
  if (url.empty()) return nullptr;
  auto& players = musicPlayers();
  auto it = players.find(url);
  if (it != players.end()) return it->second;
  // Only a URL containing "http" anywhere gets a new streamer; an entry already cached is returned
  // whatever its text.
  if (url.find("http") == std::string::npos) return nullptr;
  auto player = AudioStreamer::initWithURL(url);
  players[url] = player;
  return player;
}

void DqAudioTool::playMusic(const std::string& url) {
  if (auto player = getAudioPlayer(url)) player->start();
}

void DqAudioTool::pauseMusic(const std::string& url) {
  if (url.empty()) return;
  auto& players = musicPlayers();
  auto it = players.find(url);
  if (it != players.end()) it->second->pause();
}

void DqAudioTool::stopMusic(const std::string& url) {
  if (url.empty()) return;
  auto& players = musicPlayers();
  auto it = players.find(url);
  if (it == players.end()) return;
  it->second->stop();
  // After the erase, the next play of this URL builds a fresh streamer.
  players.erase(it);
}

void DqAudioTool::playSound(const std::string& name) {
  if (name.empty()) return;
  auto& ids = soundIDs();
  auto it = ids.find(name);
  SystemSoundID id = 0;
  if (it != ids.end()) {
    id = it->second;
  } else {
    auto path = NSBundle::mainBundle().pathForResource(name, "");
    if (!path) return;
    OSStatus status = AudioServicesCreateSystemSoundID(*path, &id);
    NSLog("AudioServicesCreateSystemSoundID status " + std::to_string(status));
    // A failed creation is not cached, so every later call retries it and logs again.
    if (status != kAudioServicesNoError) return;
    ids[name] = id;
  }
  AudioServicesPlaySystemSound(id);
}

void DqAudioTool::disposeSound(const std::string& name) {
  if (name.empty()) return;
  auto& ids = soundIDs();
  auto it = ids.find(name);
  if (it == ids.end()) return;
  // The ID is released before its entry is erased, so a later play creates it anew.
  AudioServicesDisposeSystemSoundID(it->second);
  ids.erase(it);
}
