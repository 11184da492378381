/*
 * Wraps an AVPlayer and its current item behind a listen button. It offers a tap-driven play and
 * pause cycle, an optional playlist, and a progress report to the delegate once a second. Three
 * flags track the observers (item status, loaded ranges, and the play-to-end notification), so
 * `removeObservers` can be called any number of times. A ready status adds the end observer, and
 * playing to the end sets `ob` to 0 and drops every observer. Observers capture a weak self from
 * `shared_from_this`, so the object must be owned by a `shared_ptr`.
 */
#include "TloAVPlayer.h"

#include <cstdio>

#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "media/AVPlayer.h"
#include "net/WebImage.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UITapGestureRecognizer.h"

TloAVPlayer::TloAVPlayer(CGRect frame) : UIView(frame) {}

// The observers are removed while `songItem` and `player` still exist, so the removals can reach
// them.
TloAVPlayer::~TloAVPlayer() {
  removeObservers();
  if (player && timeObserver) player->removeTimeObserver(timeObserver);
}

std::shared_ptr<TloAVPlayer> TloAVPlayer::initWithFrame_andSongUrl(CGRect frame, const std::string& songUrl) {
  auto self = std::make_shared<TloAVPlayer>(frame);
  self->end = 0;
  self->ob = 1;
  self->song = songUrl;
  // `makePlayer` uses `shared_from_this` to observe status, so it can only run after `make_shared`
  // has given the object an owner.
  self->makePlayer(songUrl);
  self->player->play();
  return self;
}

std::shared_ptr<TloAVPlayer> TloAVPlayer::initWithFrame_andSongUrlArr(CGRect frame, const std::string& songUrl) {
  auto self = std::make_shared<TloAVPlayer>(frame);
  self->end = 0;
  self->song = songUrl;
  self->makePlayer(songUrl);
  self->player->play();
  return self;
}

std::shared_ptr<TloAVPlayer> TloAVPlayer::initWithFrame_andSongUrlIMG(CGRect frame, const std::string& songUrl) {
  auto self = std::make_shared<TloAVPlayer>(frame);
  self->end = 0;
  self->song = songUrl;
  self->makePlayer(songUrl);
  self->playerImage = UIImageView::create(CGRectMake(0, 0, frame.size.width, frame.size.height));
  self->playerImage->setImage(UIImage::imageNamed("btn_listen_normal"));
  self->playerImage->setBackgroundColor(UIColor::clearColor());
  self->playerImage->setUserInteractionEnabled(true);
  self->addSubview(self->playerImage);
  return self;
}

void TloAVPlayer::makePlayer(const std::string& url) {
  // A time observer belongs to the player it was added to, which is about to be replaced.
  removeTimeObserver();
  songItem = AVPlayerItem::playerItemWithURL(url);
  player = AVPlayer::playerWithPlayerItem(songItem);
  // The volume is reset to 0.5 with each new player. It reaches the player only through
  // `setPlayerVolume`, which the time observer calls.
  volume = 0.5;
  observeStatus();
}

void TloAVPlayer::observeStatus() {
  // The flag makes a second call do nothing, so the status is observed at most once until
  // `removeObservers` clears the flag.
  if (observingStatus_ || !songItem) return;
  observingStatus_ = true;
  std::weak_ptr<TloAVPlayer> weak = std::static_pointer_cast<TloAVPlayer>(shared_from_this());
  songItem->addObserver(weak, "status", [weak](const std::string&) {
    if (auto self = weak.lock()) self->statusChanged();
  });
}

void TloAVPlayer::observeEnd() {
  // This runs only from `statusChanged` once the item is ready, so the end notification is watched
  // only for an item that loaded.
  if (observingEnd_ || !songItem) return;
  observingEnd_ = true;
  std::weak_ptr<TloAVPlayer> weak = std::static_pointer_cast<TloAVPlayer>(shared_from_this());
  NSNotificationCenter::defaultCenter().addObserver(
      weak, AVPlayerItemDidPlayToEndTimeNotification,
      [weak](const NSNotification& n) {
        if (auto self = weak.lock()) self->playedToEnd(n);
      },
      songItem.get());
}

void TloAVPlayer::statusChanged() {
  // A missing player is treated as an unknown status.
  switch (player ? player->status() : AVPlayerStatusUnknown) {
    case AVPlayerStatusFailed:
      NSLog("加载失败，网络或者服务器出现问题");
      break;
    case AVPlayerStatusReadyToPlay:
      NSLog("准备完毕，可以播放");
      observeEnd();
      ob = 1;
      break;
    default:
      NSLog("未知状态，此时不能播放");
      break;
  }
}

void TloAVPlayer::playedToEnd(const NSNotification&) {
  NSLog("播放完成");
  ob = 0;
  removeObservers();
}

void TloAVPlayer::removeObservers() {
  // Each removal happens only if its flag shows it was added. The flags are then cleared, so a
  // second call removes nothing.
  if (observingStatus_ && songItem) songItem->removeObserver(this, "status");
  if (observingLoading_ && songItem) songItem->removeObserver(this, "loadedTimeRanges");
  observingStatus_ = false;
  observingLoading_ = false;
  if (observingEnd_) NSNotificationCenter::defaultCenter().removeObserver(this);
  observingEnd_ = false;
}

void TloAVPlayer::startPlay() {
  if (!player) return;
  // A clip that has played to its end starts again from the beginning.
  if (songItem && songItem->isEnded()) player->seekToTime(0);
  player->play();
}

void TloAVPlayer::puasePlay() {
  if (player) player->pause();
}

void TloAVPlayer::removeAllNotice() { removeObservers(); }

// `end` works as a toggle. A value of 2 rebuilds the player for `song` and falls through as 0. A
// value of 0 starts playing and moves to 1. A value of 1 pauses and moves back to 0.
void TloAVPlayer::soundClicks(const std::shared_ptr<UIGestureRecognizer>&) {
  if (end == 2) {
    removeObservers();
    makePlayer(song);
    end = 0;
    if (playerImage) {
      auto self = std::static_pointer_cast<TloAVPlayer>(shared_from_this());
      // Attaches a tap recognizer that calls this same method, then adds the listen image again.
      playerImage->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &TloAVPlayer::soundClicks));
      addSubview(playerImage);
    }
  }
  if (end == 0) {
    startPlay();
    end = 1;
  } else if (end == 1) {
    puasePlay();
    end = 0;
  }
}

void TloAVPlayer::runAnimation() {
  if (!playerImage || playerImage->isAnimating()) return;
  std::vector<std::shared_ptr<UIImage>> images;
  // Builds frames from voice_sound1 to voice_sound4, skipping any image that is missing.
  for (int i = 1; i <= 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "voice_sound%d", i);
    if (auto image = UIImage::imageNamed(name)) images.push_back(image);
  }
  playerImage->animationImages = images;
  // Each frame lasts 0.4 s, giving a 1.6 s cycle. A repeat count of 0 makes the animation loop
  // without end.
  playerImage->animationDuration = 0.4 * 4;
  playerImage->animationRepeatCount = 0;
  playerImage->startAnimating();
}

void TloAVPlayer::setAnimArrNil() {
  if (!playerImage) return;
  playerImage->stopAnimating();
  playerImage->animationImages.clear();
}

void TloAVPlayer::nextSong() {
  removeObservers();
  if (songArr.empty()) return;
  // The index wraps round the playlist: with 3 songs, index 2 moves to 0.
  tapCount = tapCount + 1 >= long(songArr.size()) ? 0 : tapCount + 1;
  NSLog("当前播放第" + std::to_string(tapCount) + "首歌");
  playerWithItem();
}

void TloAVPlayer::lastSong() {
  removeObservers();
  if (songArr.empty()) return;
  // The index wraps backwards: with 3 songs, index 0 moves to 2.
  tapCount = tapCount - 1 < 0 ? long(songArr.size()) - 1 : tapCount - 1;
  NSLog("当前播放第" + std::to_string(tapCount) + "首歌");
  playerWithItem();
}

void TloAVPlayer::playerWithItem() {
  // An index outside the playlist does nothing, for example when `songArr` is empty or shorter
  // than `tapCount`.
  if (tapCount < 0 || tapCount >= long(songArr.size())) return;
  songItem = AVPlayerItem::playerItemWithURL(songArr[std::size_t(tapCount)]);
  // An existing player only swaps its item, so a time observer added to it stays attached.
  if (!player) player = AVPlayer::playerWithPlayerItem(songItem);
  else player->replaceCurrentItemWithPlayerItem(songItem);
  observeStatus();
  // The loaded-ranges observer is added once per flag cycle, and its callback does nothing.
  if (!observingLoading_) {
    observingLoading_ = true;
    std::weak_ptr<TloAVPlayer> weak = std::static_pointer_cast<TloAVPlayer>(shared_from_this());
    songItem->addObserver(weak, "loadedTimeRanges", [](const std::string&) {});
  }
  player->play();
}

void TloAVPlayer::addTimeObserve() {
  // At most one time observer is kept. `removeTimeObserver` clears it so that another can be
  // added.
  if (!player || timeObserver) return;
  std::weak_ptr<TloAVPlayer> weak = std::static_pointer_cast<TloAVPlayer>(shared_from_this());
  timeObserver = player->addPeriodicTimeObserverForInterval(1.0, [weak](double current) {
    auto self = weak.lock();
    if (!self) return;
    self->setPlayerVolume();
    // Sets the artwork for the current playlist index. Text longer than 4 characters that starts
    // with "http" is fetched from the web with "radioBG" as the placeholder. Any other text is
    // used as a package image name, so "http" on its own counts as an image name.
    if (self->playerImage && self->tapCount >= 0 && self->tapCount < long(self->imageArr.size())) {
      const std::string& art = self->imageArr[std::size_t(self->tapCount)];
      if (art.size() <= 4 || art.rfind("http", 0) != 0) self->playerImage->setImage(UIImage::imageNamed(art));
      else WebImage::setImageWithURL(self->playerImage, art, UIImage::imageNamed("radioBG"));
    }
    // A missing item or zero duration gives a progress of 0 instead of a division by zero.
    double total = self->songItem ? self->songItem->duration() : 0;
    if (self->delegate) {
      self->delegate->getSongCurrentTime(formatTime(float(current)), formatTime(float(total)),
                                         total > 0 ? current / total : 0, self->tapCount);
    }
  });
}

void TloAVPlayer::removeTimeObserver() {
  if (player && timeObserver) player->removeTimeObserver(timeObserver);
  timeObserver.reset();
}

std::string TloAVPlayer::formatTime(float seconds) {
  // Fractions are dropped and minutes are not capped. For example, 59.9 gives "00:59", 125 gives
  // "02:05", and 3600 gives "60:00".
  int t = int(seconds);
  char text[32];
  if (t < 60) std::snprintf(text, sizeof text, "00:%02d", t);
  else std::snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
  return text;
}

void TloAVPlayer::setPlayerVolume() {
  if (player) player->setVolume(float(volume));
}

void TloAVPlayer::setV() {
  removeObservers();
  // Only the kept item is replaced; the player is not given this new item.
  songItem = AVPlayerItem::playerItemWithURL("");
}
