#pragma once
// The page of a sentence-pattern item: a title, the pattern with its blank in blue, the
// translation of the word in the blank, the answering line with its translation, and a box of
// substitution words. Tapping a word flies it into the blank (0.5 s), plays that example's audio
// at once and, when the flight ends, swaps in the example's texts while the word that stood in the
// blank returns to the box. Two audio buttons play the pattern or the answering line of the
// current example, and the listen button at the bottom plays both. No request, no judging.
//
// Layout "1" has the pattern and the word box above and the answering line below (left out when
// the example has no answering line or translation); layout "2" the other way round; any other
// layout value shows only the background.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "study/KpSentence.h"
#include "uikit/UIViewController.h"

class NSAttributedString;
class UIButton;
class UILabel;
class UIScrollView;
class UIView;

class KpSentenceViewController : public UIViewController {
 public:
  OBJECT_CLASS(KpSentenceViewController)

  static constexpr int kWordTagBase = 10;
  static constexpr const char* kNoAudioToast = "当前没有可播放音频文件";
  static constexpr const char* kListenTitle = "点击收听本单元所有重点句型";

  KpSentence sentence;

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;
  void getView();
  // Removes and redraws the substitution-word buttons; the bottom edge of the last one drawn
  // (0 with none).
  double sortAndDrawBtnsTop();
  void wordClick(const std::shared_ptr<UIButton>& sender);
  void labelClick1(const std::shared_ptr<UIButton>& sender);  // the pattern's audio
  void labelClick(const std::shared_ptr<UIButton>& sender);   // the answering line's audio
  void soundClick();

  std::shared_ptr<UILabel> sentenceLabel() const { return _sentenceLabel; }
  std::shared_ptr<UILabel> tiHuanLabel() const { return _tiHuanLabel; }
  std::shared_ptr<UILabel> bottomSentenceLabel() const { return _bottomSentenceLabel; }
  std::shared_ptr<UILabel> transLabel() const { return _transLabel; }
  std::shared_ptr<UIScrollView> shangSC, xiaSC;
  std::shared_ptr<UIView> showView;
  std::shared_ptr<UILabel> zi;
  std::shared_ptr<UILabel> tmpAnimateLabel;
  std::size_t index = 0;
  std::string toPlayUrl;
  std::shared_ptr<UIButton> lastButton() const { return _lastButton; }
  std::shared_ptr<UIView> upperBox() const { return upper_; }
  std::shared_ptr<UIView> lowerBox() const { return lower_; }

 private:
  std::shared_ptr<NSAttributedString> patternText() const;
  void textBlock(const std::shared_ptr<UIScrollView>& area, const std::shared_ptr<UILabel>& first,
                 const std::shared_ptr<UILabel>& second, bool pattern);
  void fitLabel(const std::shared_ptr<UILabel>& label, double width) const;
  void fitWordsIntoView();
  void playCurrent(bool couplet);
  int layout() const;

  std::shared_ptr<UILabel> _sentenceLabel, _tiHuanLabel, _bottomSentenceLabel, _transLabel;
  std::shared_ptr<UIButton> _lastButton;
  std::shared_ptr<UIView> upper_, lower_;
  // The boxes' frame pictures and the connectors between them.
  std::shared_ptr<UIView> upperFrame_, lowerFrame_;
  std::vector<std::shared_ptr<UIView>> connectors_;
  // What the answering line's and its translation's labels were given (none: never set).
  std::optional<std::string> coupletText_, transText_;
};
