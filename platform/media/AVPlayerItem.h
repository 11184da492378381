#pragma once
// One streamed sound for AVPlayer. Its status goes from unknown to ready-to-play or failed once
// a player has started loading it; observers of "status" are told on the main thread. At the
// end of the sound the notification AVPlayerItemDidPlayToEndTimeNotification is posted with the
// item as its object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioStream.h"

enum AVPlayerItemStatus { AVPlayerItemStatusUnknown = 0, AVPlayerItemStatusReadyToPlay = 1, AVPlayerItemStatusFailed = 2 };

inline const std::string AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
inline const std::string AVPlayerItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";

class AVPlayer;

class AVPlayerItem : public std::enable_shared_from_this<AVPlayerItem> {
 public:
  // The block gets the key path that changed.
  using ObserverBlock = std::function<void(const std::string& keyPath)>;

  static std::shared_ptr<AVPlayerItem> playerItemWithURL(const std::string& url);
  ~AVPlayerItem();

  AVPlayerItemStatus status() const { return status_; }
  const std::string& error() const { return error_; }
  const std::string& url() const { return url_; }
  double duration() const;
  double currentTime() const;
  bool isEnded() const { return ended_; }

  // Key-value observation of "status" (and "loadedTimeRanges", told when loading is done). The
  // observation ends with the observer; removing one that is not there does nothing.
  void addObserver(const std::weak_ptr<const void>& observer, const std::string& keyPath, ObserverBlock block);
  // Returns whether an observation was removed.
  bool removeObserver(const void* observer, const std::string& keyPath);
  std::size_t observationCount(const std::string& keyPath) const;

 private:
  friend class AVPlayer;
  explicit AVPlayerItem(std::string url) : url_(std::move(url)) {}
  // Called by the player that takes the item: loading starts with the first one.
  AudioStream* attach();
  void handle(AudioEvent event, const std::string& message);
  void setStatus(AVPlayerItemStatus status);
  void tell(const std::string& keyPath);

  struct Observation {
    std::weak_ptr<const void> observer;
    const void* address;
    std::string keyPath;
    std::shared_ptr<ObserverBlock> block;
  };
  std::string url_;
  std::shared_ptr<AudioStream> stream_;
  AVPlayerItemStatus status_ = AVPlayerItemStatusUnknown;
  std::string error_;
  bool ended_ = false;
  std::vector<Observation> observations_;
};
