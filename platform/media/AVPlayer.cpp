/*
 * A player keeps its wish to play (playing_) and its volume apart from the item's stream. Play and
 * pause record that wish and pass it to the current item's stream, and a newly attached item takes
 * the wish and the volume over. Rate and status are worked out from the item each time they are
 * asked for. Periodic observers are repeating timers that hold the player weakly.
 */
#include "AVPlayer.h"

#include "foundation/NSTimer.h"

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  std::shared_ptr<AVPlayer> player(new AVPlayer());
  player->replaceCurrentItemWithPlayerItem(std::move(item));
  return player;
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithURL(const std::string& url) {
  return playerWithPlayerItem(AVPlayerItem::playerItemWithURL(url));
}

AVPlayer::~AVPlayer() {
  // The timers hold the player only weakly, so they are invalidated here; the item's stream is
  // paused rather than stopped, because the same item can also belong to another player.
  for (auto& timer : timeObservers_) timer->invalidate();
  if (auto* s = stream()) s->pause();
}

AudioStream* AVPlayer::stream() const { return item_ ? item_->stream_.get() : nullptr; }

void AVPlayer::play() {
  playing_ = true;
  if (auto* s = stream()) s->play();
}

void AVPlayer::pause() {
  playing_ = false;
  if (auto* s = stream()) s->pause();
}

float AVPlayer::rate() const {
  if (!playing_ || !item_ || item_->isEnded() || item_->status() == AVPlayerItemStatusFailed) return 0;
  return 1;
}

AVPlayerStatus AVPlayer::status() const {
  if (!item_) return AVPlayerStatusUnknown;
  switch (item_->status()) {
    case AVPlayerItemStatusReadyToPlay: return AVPlayerStatusReadyToPlay;
    case AVPlayerItemStatusFailed: return AVPlayerStatusFailed;
    default: return AVPlayerStatusUnknown;
  }
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  // The same item again, or null twice, does nothing, so a playing stream is not paused and
  // restarted.
  if (item == item_) return;
  if (auto* s = stream()) s->pause();
  item_ = std::move(item);
  if (!item_) return;
  // attach makes the stream and starts loading only the first time, so a second player that takes
  // the same item gets the same stream.
  AudioStream* s = item_->attach();
  s->setVolume(volume_);
  if (playing_) s->play();
}

void AVPlayer::seekToTime(double seconds) {
  if (!item_) return;
  // Clearing the end flag lets rate() go back to 1 after seeking back from the end; a negative
  // time is clamped to 0.
  item_->ended_ = false;
  if (auto* s = stream()) s->seek(seconds < 0 ? 0 : seconds);
}

double AVPlayer::currentTime() const { return item_ ? item_->currentTime() : 0; }

void AVPlayer::setVolume(float volume) {
  volume_ = volume < 0 ? 0 : volume;
  if (auto* s = stream()) s->setVolume(volume_);
}

std::shared_ptr<void> AVPlayer::addPeriodicTimeObserverForInterval(double interval, std::function<void(double)> block) {
  // A zero or negative interval becomes one second.
  if (interval <= 0) interval = 1;
  std::weak_ptr<AVPlayer> weak = weak_from_this();
  // The block is skipped while rate() is 0, so observers run only while the player plays, and not
  // at all once the player is gone.
  auto timer = NSTimer::scheduledTimerWithTimeInterval(interval, true, [weak, block](NSTimer&) {
    auto self = weak.lock();
    if (self && self->rate() != 0 && block) block(self->currentTime());
  });
  timeObservers_.push_back(timer);
  return timer;
}

void AVPlayer::removeTimeObserver(const std::shared_ptr<void>& token) {
  for (auto it = timeObservers_.begin(); it != timeObservers_.end(); ++it) {
    if (*it == token) {
      (*it)->invalidate();
      // Only the first match is removed; a token that is not there does nothing.
      timeObservers_.erase(it);
      return;
    }
  }
}
