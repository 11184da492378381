#pragma once
// The listen player behind a listen button: one streamed clip (or a playlist) on an AVPlayer,
// held in a view that is never shown. It starts playing when made. `ob` is 1 while it observes
// its item (status and the play-to-end notification) and 0 once the clip has played to its end;
// removing the observers twice, or after the end, does no harm, and destruction removes them.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIView.h"

class AVPlayer;
class AVPlayerItem;
class UIButton;
class UIImageView;
class UIGestureRecognizer;
struct NSNotification;

class TloAVPlayerDelegate {
 public:
  virtual ~TloAVPlayerDelegate() = default;
  // Current time text, total time text, progress 0...1, playlist index.
  virtual void getSongCurrentTime(const std::string& currentTime, const std::string& totalTime, double progress,
                                  long tapCount) = 0;
};

class TloAVPlayer : public UIView {
 public:
  explicit TloAVPlayer(CGRect frame);
  ~TloAVPlayer() override;
  OBJECT_CLASS(TloAVPlayer)

  // A player for the URL text, playing at once.
  static std::shared_ptr<TloAVPlayer> initWithFrame_andSongUrl(CGRect frame, const std::string& songUrl);
  // The same, leaving `ob` as it is.
  static std::shared_ptr<TloAVPlayer> initWithFrame_andSongUrlArr(CGRect frame, const std::string& songUrl);
  // Not playing; shows the listen image, tap to play.
  static std::shared_ptr<TloAVPlayer> initWithFrame_andSongUrlIMG(CGRect frame, const std::string& songUrl);

  void startPlay();
  void puasePlay();
  void removeAllNotice();

  void soundClicks(const std::shared_ptr<UIGestureRecognizer>& sender);
  void runAnimation();
  void setAnimArrNil();
  void nextSong();
  void lastSong();
  void playerWithItem();
  void addTimeObserve();
  void removeTimeObserver();
  static std::string formatTime(float seconds);
  void setPlayerVolume();
  void setV();

  std::string song;
  std::vector<std::string> songArr;
  std::vector<std::string> imageArr;
  long tapCount = 0;
  std::shared_ptr<void> timeObserver;
  std::shared_ptr<TloAVPlayerDelegate> delegate;
  double volume = 0.5;
  std::shared_ptr<UIImageView> playerImage;
  std::shared_ptr<AVPlayer> player;
  std::shared_ptr<AVPlayerItem> songItem;
  long end = 0;
  std::weak_ptr<UIButton> btn;
  long ob = 0;

 private:
  void makePlayer(const std::string& url);
  void observeStatus();
  void observeEnd();
  void statusChanged();
  void playedToEnd(const NSNotification& notification);
  void removeObservers();

  bool observingStatus_ = false;
  bool observingEnd_ = false;
  bool observingLoading_ = false;
};
