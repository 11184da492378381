#pragma once
// The app's music player, of which the app only uses the volume (0 to 1). Setting it posts
// MPMusicPlayerControllerVolumeDidChangeNotification with the player as object.
#include <atomic>
#include <string>

inline const std::string MPMusicPlayerControllerVolumeDidChangeNotification =
    "MPMusicPlayerControllerVolumeDidChangeNotification";

class MPMusicPlayerController {
 public:
  static MPMusicPlayerController& applicationMusicPlayer();
  float volume() const { return volume_.load(); }
  void setVolume(float volume);

 private:
  MPMusicPlayerController() = default;
  std::atomic<float> volume_{1.0f};
};
