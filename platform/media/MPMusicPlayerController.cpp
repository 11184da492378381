/*
 * Holds the process-wide volume and posts a change notification whenever the clamped value
 * differs.
 */
#include "MPMusicPlayerController.h"

#include "foundation/NSNotificationCenter.h"

MPMusicPlayerController& MPMusicPlayerController::applicationMusicPlayer() {
  static auto* player = new MPMusicPlayerController();
  return *player;
}

void MPMusicPlayerController::setVolume(float volume) {
  if (volume < 0) volume = 0;
  if (volume > 1) volume = 1;
  // The comparison uses the clamped value, so setting 1.5 when the volume is already 1 posts
  // nothing.
  if (volume_.exchange(volume) != volume) {
    NSNotificationCenter::defaultCenter().postNotificationName(MPMusicPlayerControllerVolumeDidChangeNotification, this);
  }
}
