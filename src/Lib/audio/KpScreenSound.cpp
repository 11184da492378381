/*
 * Plays one-shot sounds from the app package through AVAudioPlayer. `play` either reuses the kept
 * player of the appearance sound or gets a new one from `load`, then starts it. The kept player is
 * tied to the audio backend it was loaded for, so a change of backend makes it load again.
 */
#include "Lib/audio/KpScreenSound.h"

#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "media/AVAudioPlayer.h"
#include "media/AudioBackend.h"

namespace {

constexpr const char* kAppearanceSound = "ui_click_in";

// The appearance sound's player, loaded once for the sound backend in use (main thread only).
struct KeptAppearanceSound {
  std::weak_ptr<AudioBackend> backend;
  std::shared_ptr<AVAudioPlayer> player;
};

KeptAppearanceSound& keptAppearanceSound() {
  static auto* kept = new KeptAppearanceSound;
  return *kept;
}

std::shared_ptr<AVAudioPlayer> load(const std::string& name, const std::string& type) {
  auto path = NSBundle::mainBundle().pathForResource(name, type);
  std::shared_ptr<AVAudioPlayer> player = path ? AVAudioPlayer::initWithContentsOfURL(*path) : nullptr;
  if (!player) return nullptr;
  player->setNumberOfLoops(0);
  player->setVolume(1.0f);
  player->prepareToPlay();
  return player;
}

}  // namespace

std::shared_ptr<AVAudioPlayer> KpScreenSound::play(const std::string& name, const std::string& type) {
  std::shared_ptr<AVAudioPlayer> player;
  if (name == kAppearanceSound && type == "wav") {
    auto& kept = keptAppearanceSound();
    const std::shared_ptr<AudioBackend> backend = AudioBackend::shared();
    // The kept player is reused only while the backend it was loaded for is still the shared one.
    // If the backend has been replaced or released, the weak lock gives a different pointer or
    // null, and the sound is loaded again.
    if (kept.player && kept.backend.lock() == backend) {
      // A player that ended is back at its start already.
      if (kept.player->isPlaying()) {
        kept.player->stop();
        kept.player->setCurrentTime(0);
      }
    } else {
      // A failed load stores null here, so the next call finds no kept player and tries to load
      // again.
      kept.player = load(name, type);
      kept.backend = backend;
    }
    player = kept.player;
  } else {
    player = load(name, type);
  }
  if (!player) {
    NSLog("fail to play audio :(");
    return nullptr;
  }
  player->play();
  return player;
}
