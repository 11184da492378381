/*
 * Builds the vocabulary page once: a scroll view with one KpZWordView card per word, stacked in
 * word order, and a training button fixed under it. createViewWithWordNumber makes each card,
 * which is then moved to the running y kept in lastY, so lastY is reset before the loop.
 * enterTrainClick needs at least one word. The sound handlers read a button tag as an index or a
 * key and play through the shared AudioPlayer.
 */
#include "study/modules/KpWordViewController.h"

#include "Lib/audio/AudioPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "study/modules/KpExerciseLinks.h"
#include "study/modules/KpZWordView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "classify/KpLayout.h"

namespace {
using KpLayout::maxY;
}  // namespace

void KpWordViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize s = view()->bounds().size;
  auto back = UIImageView::create(CGRectMake(0, 100, s.width, s.height - 44));
  back->setImage(UIImage::imageNamed("back_02"));
  view()->addSubview(back);
  it();
  tagNum = 0;
}

void KpWordViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void KpWordViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // The shared player is stopped no matter who started it.
  AudioPlayer::sharedInstance()->stop();
}

void KpWordViewController::it() {
  if (scroll_) return;
  const CGSize s = view()->bounds().size;
  const double W = s.width, H = s.height;
  // The scroll view is W wide starting at x 10, while the cards are W - 20 wide starting at x 0;
  // 160 pt of the height is left for the top offset and the button row.
  scroll_ = UIScrollView::create(CGRectMake(10, 80, W, H - 160));
  lastY = 0;
  for (std::size_t i = 0; i < wordarray.size(); ++i) {
    auto card = createViewWithWordNumber(i);
    card->setFrame(CGRectMake(0, lastY, W - 20, card->lastHeight));
    scroll_->addSubview(card);
    cards_.push_back(card);
    // Each card's top is the previous card's bottom plus 50. Cards 120 and 200 tall sit at 0 and
    // 170, lastY ends at 420, and the content is 520 tall.
    lastY = static_cast<float>(lastY + card->frame().size.height + 50);
  }
  scroll_->setContentSize(CGSizeMake(W, lastY + 100));
  // With no words only the placeholder label shows, and the content stays 100 tall.
  if (wordarray.empty()) scroll_->addSubview(KpExerciseLinks::nothingToPractiseLabel(CGRectMake(0, 20, W - 20, 44)));
  view()->addSubview(scroll_);

  auto enter = UIButton::buttonWithType(UIButtonType::Custom);
  enter->setBackgroundImage(UIImage::imageNamed("enter_train"), UIControlStateNormal);
  // Added to the page's view, not to the scroll view, so the button stays at y H - 80 under the
  // scroll area while the cards scroll.
  enter->setFrame(CGRectMake(W - 160, maxY(scroll_->frame()), 130, 50));
  enter->accessibilityLabel = "进入训练";
  enter->addTarget(self(), &KpWordViewController::enterTrainClick, UIControlEventTouchUpInside);
  view()->addSubview(enter);
}

std::shared_ptr<KpZWordView> KpWordViewController::createViewWithWordNumber(std::size_t index) {
  const double W = view()->bounds().size.width;
  // This frame is only the starting one; it() replaces it using the card's lastHeight. at() throws
  // for an index past the list.
  return KpZWordView::initWithFrame_andWord(CGRectMake(20, 100, W - 20, 120), wordarray.at(index));
}

void KpWordViewController::enterTrainClick() {
  // Training on the item needs the ids of a word.
  if (wordarray.empty()) {
    ProgressHUD_Toast::showError(KpExerciseLinks::kNothingToPractise);
    return;
  }
  // Every id comes from the first word only; a missing id is sent as an empty string.
  const KpWord& first = wordarray.front();
  KpExerciseLinks::pushTraining(self(), Value{{"where", where},
                                              {"type", "5"},
                                              {"teachingTaskId", first.teachingTaskId.value_or("")},
                                              {"teachingTaskItemId", first.teachingTaskItemId.value_or("")},
                                              {"ClassTextBookIdOrMyTextBookId", first.ClassTextBookIdOrMyTextBookId.value_or("")},
                                              {"freiarbeitId", first.freiarbeitId.value_or("")}});
}

void KpWordViewController::soundClick(const std::shared_ptr<UIButton>& sender) {
  // The tag is the word's index; a null sender or a tag outside the list does nothing.
  if (!sender || sender->tag() < 0 || static_cast<std::size_t>(sender->tag()) >= wordarray.size()) return;
  const std::string audio = wordarray[static_cast<std::size_t>(sender->tag())].audioUrl.value_or("");
  if (!KpExerciseLinks::isPlayableAudio(audio)) {
    ProgressHUD_Toast::showError(kNoWordAudioToast);
    return;
  }
  AudioPlayer::sharedInstance()->playWithAudios(audio);
}

void KpWordViewController::soundClickYin(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  // The tag, written as a decimal string, is the key into yinjiDic; unlike soundClick, a missing
  // or unplayable entry is skipped without a toast.
  const std::string audio = stringValue(valueFor(yinjiDic(), std::to_string(sender->tag())));
  if (KpExerciseLinks::isPlayableAudio(audio)) AudioPlayer::sharedInstance()->playWithAudios(audio);
}
