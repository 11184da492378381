#include "Lib/audio/KpScreenSound.h"

#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "media/AVAudioPlayer.h"

std::shared_ptr<AVAudioPlayer> KpScreenSound::play(const std::string& name, const std::string& type) {
  auto path = NSBundle::mainBundle().pathForResource(name, type);
  std::shared_ptr<AVAudioPlayer> player = path ? AVAudioPlayer::initWithContentsOfURL(*path) : nullptr;
  if (!player) {
    NSLog("fail to play audio :(");
    return nullptr;
  }
  player->setNumberOfLoops(0);
  player->setVolume(1.0f);
  player->prepareToPlay();
  player->play();
  return player;
}
