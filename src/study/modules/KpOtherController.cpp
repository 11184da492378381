/*
 * Shows one "other" item: a title strip over a framed box holding the explanation text and a
 * listen button, the lesson picture under two connector rings, a video button over that picture,
 * and a button into training. otherView builds everything once from viewDidLoad, reading the item
 * fields of `other` with empty strings for absent values. The listen button goes through listen_,
 * keyed by the item's audio text. Leaving the page stops both the shared AudioPlayer and that
 * listen player.
 */
#include "study/modules/KpOtherController.h"

#include "Lib/audio/AudioPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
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

void KpOtherController::viewDidLoad() {
  UIViewController::viewDidLoad();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  otherView();
}

void KpOtherController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The navigation bar is shown again, without animation, on every appearance.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void KpOtherController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // The shared player is stopped only while it is processing; stop() then drops this page's own
  // listen player and resets its button.
  auto shared = AudioPlayer::sharedInstance();
  if (shared->isProcessing()) shared->stop();
  stop();
}

void KpOtherController::otherView() {
  // A second call returns early instead of adding the views again.
  if (container_) return;
  auto me = self();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width, H = s.height;

  // For a 375 by 667 screen the container is (10, 74, 355, 222.33); its height, plus 10, is passed
  // below as the ring line in the container's own space (232.33).
  container_ = UIView::create(CGRectMake(10, 74, W - 20, H / 3));
  view()->addSubview(container_);
  const double cw = container_->frame().size.width;
  auto strip = UIImageView::create(CGRectMake(0, 0, cw, 60));
  strip->setImage(UIImage::imageNamed("classTitleBg"));
  auto title = UILabel::create(strip->bounds());
  title->setText(other.name.value_or(""));
  title->setFont(UIFont::systemFontOfSize(13));
  title->setTextAlignment(NSTextAlignment::Center);
  // Dark ink on the light blue title picture (white did not read on it).
  title->setTextColor(UIColor::colorWithRed(0.12, 0.2, 0.27, 1));
  title->setNumberOfLines(0);
  // The title sits 12 above the middle of the 60-high strip, so it stays clear of the box below,
  // which starts at 30.
  title->setCenter(CGPointMake(strip->center().x, strip->center().y - 12));
  auto box = UIImageView::create(CGRectMake(0, 30, cw, H / 3));
  box->setImage(UIImage::imageNamed("kuang"));
  // The connector rings hang 10 below the container; in the container's space.
  auto inner = KpLessonBox::innerScroll(box->frame(), other.analysis.value_or(""), other.audio.value_or(""),
                                        container_->frame().size.height + 10, listenButton_);
  // listenButton_ is filled in by innerScroll through its reference argument, so the target can be
  // added only after that call.
  listenButton_->addTarget(me, &KpOtherController::soundClicks, UIControlEventTouchUpInside);
  // The order of addition sets the stacking: the strip and the title lie over the top of the box
  // and of its scroll view.
  container_->addSubview(box);
  container_->addSubview(inner);
  container_->addSubview(strip);
  container_->addSubview(title);

  const CGRect cf = container_->frame();
  // On the 375 by 667 screen, linkX is 30 and linkY is 306.33, so the rings are 15 by 60, at x 30
  // and x 330.
  const double linkX = cf.origin.x + 20, linkY = maxY(cf) + 10;
  auto left = UIImageView::create(CGRectMake(linkX, linkY, 15, 60));
  auto right = UIImageView::create(CGRectMake(W - linkX - 15, linkY, 15, 60));
  left->setImage(UIImage::imageNamed("intwo"));
  right->setImage(UIImage::imageNamed("intwo"));

  // The picture box starts 40 below the ring line, so the 60-high rings overlap its top by 20. Its
  // height is H - linkY - 100: on the example screen it is 260.67 high and ends at 607.
  pictureBox_ = UIImageView::create(CGRectMake(10, linkY + 40, W - 20, H - linkY - 100));
  pictureBox_->setImage(UIImage::imageNamed("kuang"));
  view()->addSubview(pictureBox_);
  const CGSize pb = pictureBox_->frame().size;
  auto picture = UIImageView::create(CGRectMake(10, 20, pb.width - 20, pb.height - 30));
  WebImage::setImageWithURL(picture, other.imageURl.value_or(""), UIImage::imageNamed("give_task_01"));
  pictureBox_->addSubview(picture);

  videoButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  // The video button covers the whole picture box, so a tap anywhere on the picture opens the
  // video, with the play image shown in its middle.
  videoButton_->setFrame(pictureBox_->frame());
  videoButton_->setImage(UIImage::imageNamed("btn_play2"), UIControlStateNormal);
  videoButton_->accessibilityLabel = "播放视频";
  videoButton_->addTarget(me, &KpOtherController::videoButtonClick, UIControlEventTouchUpInside);
  view()->addSubview(left);
  view()->addSubview(right);
  view()->addSubview(videoButton_);

  enter_ = UIButton::buttonWithType(UIButtonType::Custom);
  enter_->setBackgroundImage(UIImage::imageNamed("enter_train"), UIControlStateNormal);
  // The training button hangs just under the picture box at its right side: on the example screen
  // at (215, 607, 130, 50).
  enter_->setFrame(CGRectMake(W - 160, maxY(pictureBox_->frame()), 130, 50));
  enter_->accessibilityLabel = "进入训练";
  enter_->addTarget(me, &KpOtherController::enterTrainClick, UIControlEventTouchUpInside);
  view()->addSubview(enter_);

  // Without a video, the picture, its button and both rings are hidden, and the training button
  // moves up to 30 below the container.
  if (other.video.value_or("").empty()) {
    for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>>{videoButton_, pictureBox_, left, right})
      v->setHidden(true);
    CGRect ef = enter_->frame();
    ef.origin.y = maxY(cf) + 30;
    enter_->setFrame(ef);
  }
}

// listen_ decides from the sender's selected state whether to start, pause or resume.
void KpOtherController::soundClicks(const std::shared_ptr<UIButton>& sender) {
  listen_.soundClicks(sender, other.audio.value_or(""));
}

void KpOtherController::stop() { listen_.stop(other.audio.value_or(""), listenButton_); }

// An absent or empty video shows a toast, and no page is pushed.
void KpOtherController::videoButtonClick() {
  const std::string video = other.video.value_or("");
  if (video.empty()) {
    ProgressHUD_Toast::showError(kNoVideoToast);
    return;
  }
  KpExerciseLinks::pushVideo(self(), video);
}

void KpOtherController::enterTrainClick() {
  // The item's ids are passed as empty strings where absent, together with the page's where value
  // and type "5".
  KpExerciseLinks::pushTraining(
      self(), Value{{"type", "5"},
                    {"where", where},
                    {"teachingTaskId", other.teachingTaskId.value_or("")},
                    {"teachingTaskItemId", other.teachingTaskItemId.value_or("")},
                    {"ClassTextBookIdOrMyTextBookId", other.ClassTextBookIdOrMyTextBookId.value_or("")},
                    {"freiarbeitId", other.freiarbeitId.value_or("")}});
}

// A toggle on the shared AudioPlayer: a tap while it is processing stops it, otherwise the audio
// plays if isPlayableAudio accepts it. Audio that is not playable is ignored without a toast.
void KpOtherController::audioPlay(const std::shared_ptr<UIButton>&) {
  const std::string audio = other.audio.value_or("");
  if (audio.empty()) {
    ProgressHUD_Toast::showError(KpListenPlayers::kNoAudioToast);
    return;
  }
  auto shared = AudioPlayer::sharedInstance();
  if (shared->isProcessing()) {
    shared->stop();
  } else if (KpExerciseLinks::isPlayableAudio(audio)) {
    shared->playWithAudios(audio);
  }
}
