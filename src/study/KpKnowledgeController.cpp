/*
 * Builds and runs the knowledge-point page. viewDidLoad sets the background and calls
 * knowledgeView, which lays everything out once into scroll_ from the screen size and `knowledge`.
 * `knowledge` must therefore be filled before the view loads. videoButtonClick and GOGO share
 * openVideo, which pushes the player. enterTrainClick pushes test training with the item's ids.
 */
#include "study/KpKnowledgeController.h"

#include "support/KpScreenSlots.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UILabel_stringFrame.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/Log.h"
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

// A play icon centred on the button, half its size.
std::shared_ptr<UIImageView> playIcon(const std::shared_ptr<UIButton>& button) {
  // Sized from the button's bounds now, so the button needs its final frame first. The icon
  // ignores touches so that taps reach the button.
  const CGRect b = button->bounds();
  auto icon = UIImageView::create(CGRectMake(0, 0, b.size.width / 2, b.size.height / 2));
  icon->setImage(UIImage::imageNamed("btn_play2"));
  icon->setContentMode(UIViewContentMode::ScaleAspectFit);
  icon->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
  icon->setUserInteractionEnabled(false);
  button->addSubview(icon);
  return icon;
}

}  // namespace

void KpKnowledgeController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void KpKnowledgeController::viewDidLoad() {
  UIViewController::viewDidLoad();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  knowledgeView();
}

void KpKnowledgeController::knowledgeView() {
  // Makes a second call a no-op, so the layout is never stacked twice.
  if (scroll_) return;
  auto me = self();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width;
  const double H = s.height;

  // Starts 60 points down and fills the rest of the screen. Everything below is placed in its
  // content coordinates.
  scroll_ = UIScrollView::create(CGRectMake(0, 60, W, H - 60));
  view()->addSubview(scroll_);

  // Title plate, its label, and the explanation box that the plate overlaps.
  auto plate = UIImageView::create(CGRectMake(10, 10, W - 20, 80));
  plate->setImage(UIImage::imageNamed("classTitleBg"));
  const CGRect pf = plate->frame();
  // For an 80-high plate at y 10, the title is 40 high and centred 13 above the plate's centre, at
  // y 37. Its width is the plate's width divided by 1.8.
  auto title = UILabel::create(CGRectMake(0, 0, pf.size.width / 1.8, pf.size.height * 0.5));
  title->setCenter(CGPointMake(pf.origin.x + pf.size.width / 2, pf.origin.y + pf.size.height / 2 - 13));
  title->setNumberOfLines(0);
  title->setTextAlignment(NSTextAlignment::Center);
  title->setTextColor(UIColor::whiteColor());
  title->adjustsFontSizeToFitWidth = true;
  title->minimumScaleFactor = 0.3;
  title->setText(knowledge.name.value_or(""));

  // Starts at y 70, 20 above the plate's bottom, so the plate overlaps the box's top. The box is a
  // third of the screen tall.
  auto box = UIView::create(CGRectMake(10, maxY(pf) - 20, W - 20, H / 3));
  const CGRect bf = box->frame();
  auto boxImage = UIImageView::create(CGRectMake(0, 0, bf.size.width, bf.size.height));
  boxImage->setImage(UIImage::imageNamed("kuang"));
  box->addSubview(boxImage);
  auto inner = UIScrollView::create(CGRectMake(10, 30, bf.size.width - 20, bf.size.height - 35));
  box->addSubview(inner);
  auto analysis = UILabel::create();
  analysis->setFont(UIFont::systemFontOfSize(13));
  analysis->setNumberOfLines(0);
  analysis->setText(knowledge.analysis.value_or(""));
  // A zero height lets the label take as many lines as the text needs. The inner content then gets
  // 10 points of slack below it.
  const CGSize need = UILabel_stringFrame::boundingRectWithSize(*analysis, CGSizeMake(inner->frame().size.width, 0));
  analysis->setFrame(CGRectMake(0, 0, need.width, need.height));
  inner->addSubview(analysis);
  inner->setContentSize(CGSizeMake(inner->frame().size.width, need.height + 10));

  scroll_->addSubview(box);
  scroll_->addSubview(plate);
  scroll_->addSubview(title);

  // The video section: heading, explanation video, examples heading and the example grid.
  auto section = UIView::create();
  auto sectionImage = UIImageView::create();
  sectionImage->setImage(UIImage::imageNamed("kuang"));
  section->addSubview(sectionImage);

  auto heading = UILabel::create(CGRectMake(30, 20, W - 100, 30));
  heading->setText("讲解视频");
  heading->setTextAlignment(NSTextAlignment::Center);
  section->addSubview(heading);

  auto videoButton = UIButton::buttonWithType(UIButtonType::Custom);
  videoButton->setFrame(CGRectMake(40, maxY(heading->frame()), W - 100, 200));
  videoButton->setBackgroundImage(UIImage::imageNamed("give_task_01"), UIControlStateNormal);
  videoButton->accessibilityLabel = "讲解视频";
  videoButton->addTarget(me, &KpKnowledgeController::videoButtonClick, UIControlEventTouchUpInside);
  section->addSubview(videoButton);
  auto videoIcon = playIcon(videoButton);
  // The icon shows only when the item has an explanation video. The button stays active either way
  // and toasts when there is none.
  videoIcon->setHidden(knowledge.video.value_or("").empty());

  auto examples = UILabel::create(CGRectMake(0, maxY(videoButton->frame()), W - 40, 20));
  examples->setText("———— 经典例题 ————");
  examples->setFont(UIFont::systemFontOfSize(15));
  examples->setTextAlignment(NSTextAlignment::Center);
  section->addSubview(examples);

  // Three buttons per row, each a third of W minus 80, 20 apart from x 10. On a 375-wide screen
  // each is about 98.3 wide and the third starts near x 246.7.
  const double bw = (W - 80) / 3;
  // With no examples the section ends 20 below the heading. Otherwise each button moves the end to
  // 20 below itself, so the last row decides.
  double sectionHeight = maxY(examples->frame()) + 20;
  for (std::size_t i = 0; i < knowledge.videoList.size(); ++i) {
    auto example = UIButton::buttonWithType(UIButtonType::Custom);
    example->setBackgroundImage(UIImage::imageNamed("give_task_01"), UIControlStateNormal);
    example->setTag(kExampleTagBase + static_cast<int>(i));
    example->addTarget(me, &KpKnowledgeController::GOGO, UIControlEventTouchUpInside);
    example->setFrame(CGRectMake(10 + static_cast<double>(i % 3) * (bw + 20),
                                 maxY(examples->frame()) + static_cast<double>(i / 3) * 60, bw, 40));
    example->accessibilityLabel = "经典例题" + std::to_string(i + 1);
    section->addSubview(example);
    auto icon = playIcon(example);
    // A button without a video keeps its place but loses its icon and tap target.
    if (knowledge.videoList[i].Video.value_or("").empty()) {
      icon->setHidden(true);
      example->removeTarget(me, &KpKnowledgeController::GOGO, UIControlEventTouchUpInside);
    }
    sectionHeight = maxY(example->frame()) + 20;
  }
  // The section is sized only now, after its contents set the height. It sits 20 below the box,
  // and its frame picture takes the same bounds.
  section->setFrame(CGRectMake(10, maxY(bf) + 20, W - 20, sectionHeight));
  sectionImage->setFrame(section->bounds());

  auto enter = UIButton::buttonWithType(UIButtonType::Custom);
  enter->setBackgroundImage(UIImage::imageNamed("enter_train"), UIControlStateNormal);
  enter->setFrame(CGRectMake(W - 160, maxY(section->frame()), 130, 50));
  enter->accessibilityLabel = "进入训练";
  enter->addTarget(me, &KpKnowledgeController::enterTrainClick, UIControlEventTouchUpInside);
  scroll_->addSubview(enter);
  // The enter button hangs right at the section's bottom, and the content ends 20 below it.
  scroll_->setContentSize(CGSizeMake(W, maxY(enter->frame()) + 20));

  scroll_->addSubview(section);
  // Two link pictures, near each side, span y from 20 above the box's bottom to 40 below it. They
  // cross the 20-point gap into the section and are added last so they draw on top.
  for (double x : {bf.origin.x + 20, W - 45}) {
    auto link = UIImageView::create(CGRectMake(x, maxY(bf) - 20, 15, 60));
    link->setImage(UIImage::imageNamed("intwo"));
    scroll_->addSubview(link);
  }
}

void KpKnowledgeController::videoButtonClick() {
  NSLog("video");
  const std::string video = knowledge.video.value_or("");
  if (video.empty()) {
    ProgressHUD_Toast::showError(kNoVideoToast);
    return;
  }
  openVideo(video);
}

void KpKnowledgeController::GOGO(const std::shared_ptr<UIButton>& sender) {
  // A null sender or a tag under 500 gives a negative index. The size check also rejects tags past
  // the list, so a stray tag opens nothing.
  const int index = sender ? sender->tag() - kExampleTagBase : -1;
  if (index < 0 || static_cast<std::size_t>(index) >= knowledge.videoList.size()) return;
  const std::string video = knowledge.videoList[static_cast<std::size_t>(index)].Video.value_or("");
  if (video.empty()) {
    ProgressHUD_Toast::showError(kNoVideoToast);
    return;
  }
  openVideo(video);
}

void KpKnowledgeController::openVideo(const std::string& videoId) {
  // The player gets the id and an empty title. If the slot makes nothing, or there is no
  // navigation controller, the tap does nothing.
  auto player = KpScreenSlots::make("DWCustomPlayerViewController", Value{{"videoId", videoId}, {"videoTitle", ""}});
  if (!player) return;
  player->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->pushViewController(player, false);
}

void KpKnowledgeController::enterTrainClick() {
  NSLog("进入训练");
  // Test training opens with type 5 and the item's ids. Absent ids go as empty strings, and
  // `where` passes through as the caller set it.
  auto training = KpScreenSlots::make(
      "KpZTrainingViewController",
      Value{{"type", "5"},
            {"where", where},
            {"teachingTaskId", knowledge.teachingTaskId.value_or("")},
            {"teachingTaskItemId", knowledge.teachingTaskItemId.value_or("")},
            {"ClassTextBookIdOrMyTextBookId", knowledge.ClassTextBookIdOrMyTextBookId.value_or("")},
            {"freiarbeitId", knowledge.freiarbeitId.value_or("")}});
  if (!training) return;
  if (auto nav = navigationController()) nav->pushViewController(training, true);
}
