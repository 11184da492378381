#pragma once
// One streaming player per remote audio URL and one system sound per sound file of the app
// package, kept process-wide (main thread only).
#include <map>
#include <memory>
#include <string>

#include "media/AudioServices.h"

class AudioStreamer;

class DqAudioTool {
 public:
  // The player kept for the URL text; a new one for a text containing "http". Null (and
  // nothing kept) for anything else.
  static std::shared_ptr<AudioStreamer> getAudioPlayer(const std::string& url);
  static void playMusic(const std::string& url);
  static void pauseMusic(const std::string& url);
  static void stopMusic(const std::string& url);
  // The named sound of the app package (name with extension), made on first use.
  static void playSound(const std::string& name);
  static void disposeSound(const std::string& name);

  static std::map<std::string, std::shared_ptr<AudioStreamer>>& musicPlayers();
  static std::map<std::string, SystemSoundID>& soundIDs();
};
