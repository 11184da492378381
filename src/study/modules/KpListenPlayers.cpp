/*
 * Keeps one TloAVPlayer per audio text in musicDic_ and drives it from a listen button.
 * soundClicks makes a new player when there is none, when the stored one has end == 1, or when its
 * ob is 0, then toggles between playing and pausing by the button's selected state. stop drops a
 * player whose ob is 1 and resets the button.
 */
#include "study/modules/KpListenPlayers.h"

#include "Lib/audio/TloAVPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSUserDefaults.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"

namespace {

// The same image is set for the normal and selected states, so the picture follows this call and
// not the selected flag, which the callers keep only for the play and pause toggle.
void showImage(UIButton& button, const char* image) {
  button.setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
  button.setBackgroundImage(UIImage::imageNamed(image), UIControlStateSelected);
}

}  // namespace

void KpListenPlayers::soundClicks(const std::shared_ptr<UIButton>& button, const std::string& audio) {
  if (audio.empty()) {
    ProgressHUD_Toast::showError(kNoAudioToast);
    return;
  }
  // operator[] inserts an empty entry the first time an audio text is seen, and the reference is
  // filled in just below.
  auto& player = musicDic_[audio];
  bool fresh = false;
  if (!player || player->end == 1 || player->ob == 0) {
    // A stored player with ob == 1 has its notices removed before it is replaced.
    if (player && player->ob == 1) player->removeAllNotice();
    player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 1, 1), audio);
    fresh = true;
  }
  if (!button) return;
  // A player made by this tap always starts, even if the button is still selected; a clip with end
  // == 1 therefore plays again instead of pausing.
  if (button->isSelected() && !fresh) {
    player->puasePlay();
    showImage(*button, "btn_listen_normal");
    button->setSelected(false);
  } else {
    player->startPlay();
    showImage(*button, "btn_listen_pressed");
    button->setSelected(true);
  }
}

void KpListenPlayers::stop(const std::string& audio, const std::shared_ptr<UIButton>& button) {
  if (audio.empty()) return;
  auto it = musicDic_.find(audio);
  // Only a player whose ob is 1 is dropped; in every other case the map and the button are left as
  // they are.
  if (it == musicDic_.end() || !it->second || it->second->ob != 1) return;
  it->second->removeAllNotice();
  musicDic_.erase(it);
  if (button) {
    showImage(*button, "btn_listen_normal");
    button->setSelected(false);
  }
}

std::shared_ptr<TloAVPlayer> KpListenPlayers::playerFor(const std::string& audio) const {
  auto it = musicDic_.find(audio);
  return it == musicDic_.end() ? nullptr : it->second;
}

bool KpListenPlayers::showsListenButton(const std::string& audio) {
  const Value flag = NSUserDefaults::standardUserDefaults().objectForKey("IsShowReferrer");
  return !audio.empty() && stringValue(flag) != "1";
}
