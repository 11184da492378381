#pragma once
// Plays AVPlayerItems, one at a time. Its status follows its current item's. Periodic time
// observers run on the main thread while the player plays.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVPlayerItem.h"

class NSTimer;

enum AVPlayerStatus { AVPlayerStatusUnknown = 0, AVPlayerStatusReadyToPlay = 1, AVPlayerStatusFailed = 2 };

class AVPlayer : public std::enable_shared_from_this<AVPlayer> {
 public:
  static std::shared_ptr<AVPlayer> playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
  static std::shared_ptr<AVPlayer> playerWithURL(const std::string& url);
  ~AVPlayer();

  void play();
  void pause();
  // 1 while playing, 0 when paused or at the end of the item.
  float rate() const;
  AVPlayerStatus status() const;
  std::shared_ptr<AVPlayerItem> currentItem() const { return item_; }
  // The old item is silenced; a playing player goes on with the new one.
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
  void seekToTime(double seconds);
  double currentTime() const;
  float volume() const { return volume_; }
  void setVolume(float volume);

  // The block gets the current time every `interval` seconds while the player plays. The
  // returned token removes it (removing twice does nothing).
  std::shared_ptr<void> addPeriodicTimeObserverForInterval(double interval, std::function<void(double)> block);
  void removeTimeObserver(const std::shared_ptr<void>& token);

 private:
  AVPlayer() = default;
  AudioStream* stream() const;

  std::shared_ptr<AVPlayerItem> item_;
  bool playing_ = false;
  float volume_ = 1;
  std::vector<std::shared_ptr<NSTimer>> timeObservers_;
};
