#pragma once
// The listen players of a lesson page, one per audio text (the pages' `musicDic`), behind a
// listen button: the first tap starts the clip and shows the pressed image, further taps pause
// and resume. A clip that has played to its end, or was dropped by `stop`, is made anew on the
// next tap, which then plays it (the button showing pressed again).
#include <map>
#include <memory>
#include <string>

class TloAVPlayer;
class UIButton;

class KpListenPlayers {
 public:
  static constexpr const char* kNoAudioToast = "当前没有音频文件";

  // The listen button's action for the audio text.
  void soundClicks(const std::shared_ptr<UIButton>& button, const std::string& audio);
  // Drops the player of the audio text while it still observes its clip, which ends it; the
  // button then shows the normal image.
  void stop(const std::string& audio, const std::shared_ptr<UIButton>& button);

  std::shared_ptr<TloAVPlayer> playerFor(const std::string& audio) const;
  std::map<std::string, std::shared_ptr<TloAVPlayer>>& musicDic() { return musicDic_; }

  // Whether the listen button of a page shows: the item has audio and the server's switch does
  // not hide listen buttons.
  static bool showsListenButton(const std::string& audio);

 private:
  std::map<std::string, std::shared_ptr<TloAVPlayer>> musicDic_;
};
