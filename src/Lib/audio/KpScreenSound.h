#pragma once
// The sound a screen plays as it comes on screen ("ui_click_in") and other one-shot sounds of
// the app package: a new player, no repeats, volume 1.0, prepared and played. When the sound
// cannot be loaded, "fail to play audio :(" is logged and null returned.
#include <memory>
#include <string>

class AVAudioPlayer;

class KpScreenSound {
 public:
  static std::shared_ptr<AVAudioPlayer> play(const std::string& name, const std::string& type = "wav");
};
