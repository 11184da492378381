/*
 * An item starts loading only when a player attaches it. Its stream's events come back through
 * handle on the main queue and become status changes, key-value callbacks and end or failure
 * notifications. Each observation stores a weak observer, its address, a key path and a shared
 * block. tell copies the matching blocks before it calls any of them, so a block may add or remove
 * observations while others are being told.
 */
#include "AVPlayerItem.h"

#include "AudioBackend.h"
#include "foundation/NSNotificationCenter.h"

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::string& url) {
  return std::shared_ptr<AVPlayerItem>(new AVPlayerItem(url));
}

AVPlayerItem::~AVPlayerItem() {
  if (stream_) {
    // The handler is cleared before the stop, so no event from this stream reaches the item while
    // it is being destroyed.
    stream_->setHandler(nullptr);
    stream_->stop();
  }
}

AudioStream* AVPlayerItem::attach() {
  if (!stream_) {
    stream_ = AudioBackend::shared()->makeStream();
    // The handler holds the item weakly, so the stream the item owns does not keep the item alive.
    std::weak_ptr<AVPlayerItem> weak = weak_from_this();
    stream_->setHandler([weak](AudioEvent event, const std::string& message) {
      if (auto self = weak.lock()) self->handle(event, message);
    });
    stream_->load(url_);
  }
  return stream_.get();
}

double AVPlayerItem::duration() const { return stream_ ? stream_->duration() : 0; }

double AVPlayerItem::currentTime() const { return stream_ ? stream_->position() : 0; }

void AVPlayerItem::handle(AudioEvent event, const std::string& message) {
  auto keep = shared_from_this();  // an observer may drop the last reference
  switch (event) {
    case AudioEvent::Ready:
      // Ready counts only from unknown: a repeated Ready, or a Ready after a failure, changes
      // nothing.
      if (status_ == AVPlayerItemStatusUnknown) {
        setStatus(AVPlayerItemStatusReadyToPlay);
        tell("loadedTimeRanges");
      }
      break;
    case AudioEvent::Failed: {
      error_ = message;
      // The failed-to-play-to-end notification goes out only if the item had been ready. A file
      // that never opened only changes the status, and "status" observers are told.
      bool wasReady = status_ == AVPlayerItemStatusReadyToPlay;
      setStatus(AVPlayerItemStatusFailed);
      if (wasReady) {
        NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemFailedToPlayToEndTimeNotification, this,
                                                                   Value{{"error", message}});
      }
      break;
    }
    case AudioEvent::Ended:
      // rate() reads this flag and reports 0 until seekToTime clears it.
      ended_ = true;
      NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, this);
      break;
    default:
      break;
  }
}

void AVPlayerItem::setStatus(AVPlayerItemStatus status) {
  // Observers hear of a status only when it really changes.
  if (status_ == status) return;
  status_ = status;
  tell("status");
}

void AVPlayerItem::tell(const std::string& keyPath) {
  std::vector<std::shared_ptr<ObserverBlock>> blocks;
  for (const auto& o : observations_) {
    // Observations whose observer has gone are still stored, but they are skipped here and in
    // observationCount.
    if (o.keyPath == keyPath && !o.observer.expired()) blocks.push_back(o.block);
  }
  for (const auto& block : blocks) {
    // Skip observations removed by an earlier block.
    bool live = false;
    // Blocks are compared by shared pointer, so a block counts as live only while its own
    // observation is still stored.
    for (const auto& o : observations_) live = live || o.block == block;
    if (live) (*block)(keyPath);
  }
}

void AVPlayerItem::addObserver(const std::weak_ptr<const void>& observer, const std::string& keyPath,
                               ObserverBlock block) {
  // The raw address is kept so that removeObserver can find the observation by pointer alone.
  observations_.push_back({observer, observer.lock().get(), keyPath, std::make_shared<ObserverBlock>(std::move(block))});
}

bool AVPlayerItem::removeObserver(const void* observer, const std::string& keyPath) {
  for (auto it = observations_.begin(); it != observations_.end(); ++it) {
    // Only the first match is removed, so an observer added twice for the same key path needs two
    // removals.
    if (it->address == observer && it->keyPath == keyPath) {
      observations_.erase(it);
      return true;
    }
  }
  return false;
}

std::size_t AVPlayerItem::observationCount(const std::string& keyPath) const {
  std::size_t n = 0;
  for (const auto& o : observations_) {
    if (o.keyPath == keyPath && !o.observer.expired()) ++n;
  }
  return n;
}
