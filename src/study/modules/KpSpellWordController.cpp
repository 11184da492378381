/*
 * Builds the spelling-item page once, inside one scroll view, and routes its taps. The listen
 * button goes to the page's listen players with the item's audio, and the lesson play button and
 * each example cell with a video go to the video page. The training button goes to test training
 * with the item's ids. initWithSpell must store the item before loading the view, because
 * viewDidLoad creates the audio player from it and spellView reads it for every part it lays out.
 * Parts are placed top to bottom, each from the frame of the one above, and the picture box is
 * resized to fit its grid only after the grid is drawn. Because of that, the training button and
 * the scroll content height are set last. Leaving the page stops both the page's own player and
 * the listen player.
 */
#include "study/modules/KpSpellWordController.h"

#include "Lib/audio/AudioPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UILabel_stringFrame.h"
#include "net/WebImage.h"
#include "study/modules/KpExerciseLinks.h"
#include "study/modules/KpLessonBox.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "classify/KpLayout.h"

namespace {
using KpLayout::maxY;
}  // namespace

// The item is set before loadViewIfNeeded because loading runs viewDidLoad and spellView, which
// both read spellWord; the frame is set afterwards and replaces whatever size loading gave the
// view.
std::shared_ptr<KpSpellWordController> KpSpellWordController::initWithSpell(const KpSpellWord& spell) {
  auto page = KpSpellWordController::create();
  page->spellWord = spell;
  page->loadViewIfNeeded();
  page->view()->setFrame(UIScreen::mainScreen().bounds());
  return page;
}

void KpSpellWordController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The player gets the item's audio url once, here; a missing url becomes an empty one, which
  // audioPlay turns away with a toast before touching the player.
  audioplayer = AudioPlayer::init();
  audioplayer->url = spellWord.audiourl.value_or("");
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto back = UIImageView::create(CGRectMake(0, 0, s.width, s.height));
  back->setImage(UIImage::imageNamed("back_02"));
  view()->addSubview(back);
  spellView();
}

void KpSpellWordController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void KpSpellWordController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // The page's own player is stopped only while it is processing; stop() then handles the listen
  // player, so leaving the page ends both sounds.
  if (audioplayer && audioplayer->isProcessing()) audioplayer->stop();
  stop();
}

void KpSpellWordController::spellView() {
  // Runs once: a second call finds the scroll view already made and returns, so the page is never
  // drawn twice.
  if (scroll_) return;
  auto me = self();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width, H = s.height;
  const double sw = W - 20;

  // Content starts 80 pt down and 10 pt in; the content height of 2 * H is only a start and is
  // replaced at the end by the training button's bottom plus 20.
  scroll_ = UIScrollView::create(CGRectMake(10, 80, sw, H - 80));
  scroll_->scrollEnabled = true;
  scroll_->setContentSize(CGSizeMake(0, 2 * H));
  view()->addSubview(scroll_);

  auto title = UILabel::create(CGRectMake(sw / 4, 10, sw / 2, 30));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setText(spellWord.name.value_or(""));
  title->setNumberOfLines(0);
  // Dark ink on the light blue title picture (white did not read on it).
  title->setTextColor(UIColor::colorWithRed(0.12, 0.2, 0.27, 1));
  title->setFont(UIFont::systemFontOfSize(14));
  title->adjustsFontSizeToFitWidth = true;
  title->minimumScaleFactor = 0.5;
  auto strip = UIImageView::create(CGRectMake(0, 5, sw, 60));
  strip->setImage(UIImage::imageNamed("classTitleBg"));
  auto box = UIImageView::create(CGRectMake(0, 30, sw, H / 3));
  box->setImage(UIImage::imageNamed("kuang"));
  // The strip is added after the box and the title after the strip, so the title sits on the strip
  // and the strip covers the box's top edge.
  scroll_->addSubview(box);
  scroll_->addSubview(strip);
  scroll_->addSubview(title);

  const std::string audio = spellWord.audiourl.value_or("");
  // The connector rings hang from y = box height, inside the box's lower edge.
  const double boxH = box->frame().size.height;
  // innerScroll builds the rule text inside the box's frame with the item's audio; the next line
  // attaches the tap handler to the button that innerScroll was given as listenButton_.
  auto inner = KpLessonBox::innerScroll(box->frame(), spellWord.analysis.value_or(""), audio, boxH, listenButton_);
  listenButton_->addTarget(me, &KpSpellWordController::soundClicks, UIControlEventTouchUpInside);
  scroll_->addSubview(inner);

  auto left = UIImageView::create(CGRectMake(20, boxH, 15, 60));
  auto right = UIImageView::create(CGRectMake(sw - 30, boxH, 15, 60));
  left->setImage(UIImage::imageNamed("intwo"));
  right->setImage(UIImage::imageNamed("intwo"));

  // The picture box starts 40 pt below the rule box's height; its first height of H - boxH - 100
  // is replaced after the grid, but the play button below is sized from it.
  pictureBox_ = UIImageView::create(CGRectMake(0, boxH + 40, W - 20, H - boxH - 100));
  pictureBox_->setImage(UIImage::imageNamed("kuang"));
  pictureBox_->setUserInteractionEnabled(true);
  const double pbW = pictureBox_->frame().size.width;
  auto picture = UIImageView::create(CGRectMake(20, 20, pbW - 40, 200));
  picture->setUserInteractionEnabled(true);
  picture->setContentMode(UIViewContentMode::ScaleAspectFit);
  WebImage::setImageWithURL(picture, spellWord.imageURL.value_or(""), UIImage::imageNamed("give_task_01"));
  pictureBox_->addSubview(picture);
  scroll_->addSubview(pictureBox_);

  // The play button spans the box's full width and first height, centred on the picture; it is
  // added before the example buttons, so they lie above it wherever the two overlap.
  auto play = UIButton::buttonWithType(UIButtonType::Custom);
  play->setFrame(CGRectMake(0, 0, pbW, pictureBox_->frame().size.height));
  play->setCenter(picture->center());
  play->setImage(UIImage::imageNamed("btn_play2"), UIControlStateNormal);
  play->accessibilityLabel = "播放视频";
  play->addTarget(me, &KpSpellWordController::playAudio, UIControlEventTouchUpInside);
  // Hidden when the item has no video; playAudio still turns away an empty url with a toast.
  play->setHidden(spellWord.video.value_or("").empty());
  pictureBox_->addSubview(play);
  scroll_->addSubview(left);
  scroll_->addSubview(right);

  const auto& examples = spellWord.VideoQuestionList;
  CGRect pb = pictureBox_->frame();
  if (!examples.empty()) {
    auto heading = UILabel::create(CGRectMake(0, maxY(picture->frame()), W - 40, 20));
    heading->setText("———— 经典例题 ————");
    heading->setFont(UIFont::systemFontOfSize(15));
    heading->setTextAlignment(NSTextAlignment::Center);
    pictureBox_->addSubview(heading);
    // Three cells a row with 20 pt margins and gaps: columns start at 20, 40 + bw and 60 + 2·bw,
    // and the last ends at pbW - 20. Example 4 lands in row 1, column 1, at heading bottom + 80.
    const double bw = (pbW - 80) / 3;
    double lastBottom = 0;
    for (std::size_t i = 0; i < examples.size(); ++i) {
      const double r = static_cast<double>(i / 3), k = static_cast<double>(i % 3);
      auto example = UIButton::buttonWithType(UIButtonType::Custom);
      example->setFrame(CGRectMake(20 + k * (bw + 20), maxY(heading->frame()) + 20 + r * 60, bw, 40));
      example->setBackgroundImage(UIImage::imageNamed("give_task_01"), UIControlStateNormal);
      // GOGO reads the example's index back as tag - 500, so each tag must stay tied to the
      // example's position in VideoQuestionList.
      example->setTag(kExampleTagBase + static_cast<int>(i));
      example->accessibilityLabel = "经典例题" + std::to_string(i + 1);
      example->addTarget(me, &KpSpellWordController::GOGO, UIControlEventTouchUpInside);
      auto icon = KpLessonBox::playIcon(example);
      lastBottom = maxY(example->frame());
      if (examples[i].Video.value_or("").empty()) {
        // No video: its cell of the grid stays empty.
        icon->setHidden(true);
        example->removeTarget(me, &KpSpellWordController::GOGO, UIControlEventTouchUpInside);
        continue;
      }
      pictureBox_->addSubview(example);
    }
    // The box ends under the grid's last row, whether or not its last cell holds a video.
    pb.size.height = lastBottom + 20;
  } else {
    // Without examples the box ends 20 pt under the picture, which is at y 240 inside the box.
    pb.size.height = maxY(picture->frame()) + 20;
  }
  pictureBox_->setFrame(pb);

  enter_ = UIButton::buttonWithType(UIButtonType::Custom);
  enter_->setBackgroundImage(UIImage::imageNamed("enter_train"), UIControlStateNormal);
  // The training button sits directly under the resized box, 160 pt from the right edge; the
  // scroll content then ends 20 pt below it.
  enter_->setFrame(CGRectMake(W - 160, maxY(pb), 130, 50));
  enter_->accessibilityLabel = "进入训练";
  enter_->addTarget(me, &KpSpellWordController::enterTrainClick, UIControlEventTouchUpInside);
  scroll_->addSubview(enter_);
  scroll_->setContentSize(CGSizeMake(0, maxY(enter_->frame()) + 20));
}

void KpSpellWordController::soundClicks(const std::shared_ptr<UIButton>& sender) {
  // Both this handler and stop() pass the item's audio url to the listen players, so the two calls
  // refer to the same audio.
  listen_.soundClicks(sender, spellWord.audiourl.value_or(""));
}

void KpSpellWordController::stop() { listen_.stop(spellWord.audiourl.value_or(""), listenButton_); }

void KpSpellWordController::playAudio() {
  // An empty url shows the upgrade toast; otherwise the lesson video opens through KpExerciseLinks
  // on top of this page.
  const std::string video = spellWord.video.value_or("");
  if (video.empty()) {
    ProgressHUD_Toast::showError(kNoVideoToast);
    return;
  }
  KpExerciseLinks::pushVideo(self(), video);
}

void KpSpellWordController::GOGO(const std::shared_ptr<UIButton>& sender) {
  // A null sender gives -1 and a tag below 500 gives a negative index; both, like indexes past the
  // list, are ignored without a toast.
  const int index = sender ? sender->tag() - kExampleTagBase : -1;
  if (index < 0 || static_cast<std::size_t>(index) >= spellWord.VideoQuestionList.size()) return;
  const std::string video = spellWord.VideoQuestionList[static_cast<std::size_t>(index)].Video.value_or("");
  // Examples without video are not added to the grid, but a call carrying such a tag still gets
  // the toast.
  if (video.empty()) {
    ProgressHUD_Toast::showError(kNoVideoToast);
    return;
  }
  KpExerciseLinks::pushVideo(self(), video);
}

void KpSpellWordController::enterTrainClick() {
  // Training type "5" with the item's ids; a missing id is sent as an empty string, and where is
  // passed on as the page holds it.
  KpExerciseLinks::pushTraining(
      self(), Value{{"type", "5"},
                    {"freiarbeitId", spellWord.freiarbeitId.value_or("")},
                    {"teachingTaskId", spellWord.teachingTaskId.value_or("")},
                    {"teachingTaskItemId", spellWord.teachingTaskItemId.value_or("")},
                    {"where", where},
                    {"ClassTextBookIdOrMyTextBookId", spellWord.ClassTextBookIdOrMyTextBookId.value_or("")}});
}

void KpSpellWordController::audioPlay() {
  // Toggles the page's own player: a tap while it plays stops it and any other tap starts it; with
  // no item audio it only shows the toast.
  if (spellWord.audiourl.value_or("").empty()) {
    ProgressHUD_Toast::showError(kNoWordAudioToast);
    return;
  }
  if (audioplayer->isProcessing()) {
    audioplayer->stop();
  } else {
    audioplayer->play();
  }
}
