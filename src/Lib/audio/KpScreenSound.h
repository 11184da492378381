#pragma once
// The sound a screen plays as it comes on screen ("ui_click_in") and other one-shot sounds of
// the app package: a player of no repeats, volume 1.0, prepared and played. When the sound
// cannot be loaded, "fail to play audio :(" is logged and null returned.
// Every screen plays the appearance sound in the turn that shows it, so its player is loaded once
// (for the sound backend in use) and played again from its start: loading a sound costs a screen's
// whole frame. Other sounds get a new player each time.
#include <memory>
#include <string>

class AVAudioPlayer;

class KpScreenSound {
 public:
  static std::shared_ptr<AVAudioPlayer> play(const std::string& name, const std::string& type = "wav");
};
