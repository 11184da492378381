#pragma once
// The page of a spelling and recitation item: a title strip, the rule text in a framed box with a
// listen button, the lesson picture with a play button for the lesson video, a grid of example
// videos (three a row, tags 500 + index; an example without video leaves its cell empty) and the
// button into test training, all in one scroll view. It makes no request of its own.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "study/KpSpellWord.h"
#include "study/modules/KpListenPlayers.h"
#include "uikit/UIViewController.h"

class AudioPlayer;
class UIButton;
class UIImageView;
class UIScrollView;

class KpSpellWordController : public UIViewController {
 public:
  OBJECT_CLASS(KpSpellWordController)

  static constexpr int kExampleTagBase = 500;
  static constexpr const char* kNoVideoToast = "该视频正在升级,敬请期待!";
  static constexpr const char* kNoWordAudioToast = "当前单词没有音频文件";

  // Stores the item and loads the view at once, as large as the screen.
  static std::shared_ptr<KpSpellWordController> initWithSpell(const KpSpellWord& spell);

  KpSpellWord spellWord;
  std::string where;
  // Its own lesson-audio player, set to the item's audio; no control plays it.
  std::shared_ptr<AudioPlayer> audioplayer;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void spellView();
  void soundClicks(const std::shared_ptr<UIButton>& sender);
  void playAudio();
  void GOGO(const std::shared_ptr<UIButton>& sender);
  void enterTrainClick();
  // Drops the listen player of the item's audio while it plays.
  void stop();
  void audioPlay();

  KpListenPlayers& listen() { return listen_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scroll_; }
  std::shared_ptr<UIImageView> pictureBox() const { return pictureBox_; }
  std::shared_ptr<UIButton> listenButton() const { return listenButton_; }
  std::shared_ptr<UIButton> enterButton() const { return enter_; }

 private:
  KpListenPlayers listen_;
  std::shared_ptr<UIScrollView> scroll_;
  std::shared_ptr<UIImageView> pictureBox_;
  std::shared_ptr<UIButton> listenButton_;
  std::shared_ptr<UIButton> enter_;
};
