#pragma once
// One word card of the word page: the headword with its phonetic symbol and a speaker icon, a row
// of syllable buttons, the part of speech with the meaning, and a video button. The headword and
// the syllables play their audio through the shared lesson player; the video button opens the
// video player directly. The card also carries the energy-gated way to a video (`GOGO`), which
// asks the web API whether the video must be unlocked first; no control of the card sends it.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "network/KpRequestOwner.h"
#include "study/KpWord.h"
#include "uikit/UIView.h"

class KpZ_Button;
class UIButton;
class UIFont;
class UIImageView;
class UILabel;
class UIViewController;

class KpZWordView : public UIView {
 public:
  OBJECT_CLASS(KpZWordView)
  using UIView::UIView;

  static constexpr const char* kNoAudioToast = "该音频正在升级,敬请期待!";
  static constexpr const char* kNoVideoToast = "该视频正在升级,敬请期待!";
  static constexpr const char* kUnlockMessage = "观看当前视频需要消耗能量块解锁，您还要继续吗?";

  // The built card; its lastHeight is the height it needs.
  static std::shared_ptr<KpZWordView> initWithFrame_andWord(CGRect frame, const KpWord& word);

  KpWord word;
  float lastHeight = 0;
  std::weak_ptr<UIImageView> bgimg;
  std::weak_ptr<KpZ_Button> wordLable;  // never set
  std::weak_ptr<UILabel> partOfSpeechLable;  // never set

  // Headword and syllable buttons: plays the sender's audio.
  void soundClickYin(const std::shared_ptr<UIButton>& sender);
  // Video button: opens the video player on the sender's video.
  void playvideo(const std::shared_ptr<UIButton>& sender);
  // The energy-gated way: asks "/Video/playVideo", confirms an unlock when asked to, then plays.
  void GOGO(const std::shared_ptr<UIButton>& sender);
  void setAlertController(const std::shared_ptr<UIButton>& sender);
  // The controller that shows the card, from its superview up; null when none does.
  std::shared_ptr<UIViewController> viewController() const;

  static double getHeightByWidth_title_font(double width, const std::string& title, const std::shared_ptr<UIFont>& font);
  static double getWidthWithTitle_font(const std::string& title, const std::shared_ptr<UIFont>& font);

  // Whether the way to a video is on its way (asking, or unlocking): a tap meanwhile is ignored.
  bool isAskingForVideo() const { return requests_.onItsWay("video"); }

 private:
  void build(const KpWord& w);
  // "video": the question, then the unlock it may ask for.
  KpRequestOwner requests_;
};
