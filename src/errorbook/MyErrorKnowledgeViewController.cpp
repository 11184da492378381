/*
 * Builds the knowledge point analysis screen in code and fills it from one request. registerNib
 * lays the title, the analysis and the video area into a scroll view and hands them to the
 * controller. viewDidAppear posts the point's id unless a reply is already held or a request is
 * under way. fill sets the texts and the two height constants from the reply, and relayout stacks
 * the views by those constants. The play button pushes the player screen for the first video's id.
 */
#include "errorbook/MyErrorKnowledgeViewController.h"

#include <algorithm>

#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "errorbook/KpErrorBookScreens.h"
#include "network/KpNetwork.h"
#include "support/KpScreenSlots.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"

void MyErrorKnowledgeViewController::registerNib() {
  if (UINib::hasNib("MyErrorKnowledgeViewController")) return;
  UINib::registerNib("MyErrorKnowledgeViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<MyErrorKnowledgeViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    const double w = screen.size.width;
    auto root = KpErrorBookScreens::nibRoot();
    // Title, analysis and video area scroll together below the navigation bar: a long analysis
    // would otherwise push the video off a small screen.
    auto scroller = UIScrollView::create(CGRectMake(0, 64, w, screen.size.height - 64));
    scroller->setBackgroundColor(UIColor::clearColor());
    root->addSubview(scroller);
    auto title = UILabel::create(CGRectMake(20, 16, w - 40, 30));
    title->setFont(UIFont::boldSystemFontOfSize(18));
    title->setTextAlignment(NSTextAlignment::Center);
    title->setNumberOfLines(0);
    auto detail = UILabel::create(CGRectMake(20, 56, w - 40, 50));
    detail->setFont(UIFont::systemFontOfSize(14));
    detail->setNumberOfLines(0);
    detail->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    auto video = UIView::create(CGRectMake(20, 116, w - 40, 100));
    // Clipping lets a zero height hide the frame image, the info label and the play button
    // entirely.
    video->setClipsToBounds(true);
    auto frame = UIImageView::withImage(UIImage::imageNamed("kuang"));
    frame->setFrame(video->bounds());
    auto info = UILabel::create(CGRectMake(10, 8, w - 60, 24));
    info->setFont(UIFont::systemFontOfSize(14));
    auto play = UIButton::buttonWithType(UIButtonType::Custom);
    // Centres the 153-point button in the video area, which is w - 40 wide: on a 375-point screen
    // it starts at (335 - 153) / 2 = 91.
    play->setFrame(CGRectMake((w - 40 - 153) / 2, 38, 153, 50));
    play->setImage(UIImage::imageNamed("view_video"), UIControlStateNormal);
    play->accessibilityLabel = "播放视频";
    video->addSubview(frame);
    video->addSubview(info);
    video->addSubview(play);
    for (const auto& v : std::initializer_list<std::shared_ptr<UIView>>{title, detail, video}) scroller->addSubview(v);
    // Without an owner the views are still built, but no outlets are set and the play button gets
    // no target.
    if (vc) {
      vc->scroller = scroller;
      vc->knowledgeTitle = title;
      vc->knowledgeDetail = detail;
      vc->videoView = video;
      vc->videoInfo = info;
      vc->playButton = play;
      // These heights match the frames above. viewDidLoad then sets the video height to 0, so the
      // video area stays collapsed until fill finds a video.
      vc->detialheight.constant = 50;
      vc->videoheight.constant = 100;
      play->addTarget(vc, &MyErrorKnowledgeViewController::playaudio, UIControlEventTouchUpInside);
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<MyErrorKnowledgeViewController> MyErrorKnowledgeViewController::initWithNibName(const std::string&) {
  return KpErrorBookScreens::fromNib<MyErrorKnowledgeViewController>();
}

void MyErrorKnowledgeViewController::loadView() {
  KpErrorBookScreens::loadNibView(*this, "MyErrorKnowledgeViewController");
}

void MyErrorKnowledgeViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  setTitle("知识点解析");
  KpErrorBookScreens::setBackButton(self(), 50);
  videoheight.constant = 0;
  relayout();
}

void MyErrorKnowledgeViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void MyErrorKnowledgeViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // datadict is stored before fill runs. So a reply with a non-empty data object stops later
  // requests even when it held nothing to show. onItsWay keeps a second appearance from sending a
  // duplicate request while the first is pending.
  if ((datadict.is_object() && !datadict.empty()) || requests_.onItsWay("analysis")) return;
  auto ticket = requests_.start("analysis");
  // The reply locks a weak pointer, so one that arrives after the screen is gone does nothing.
  std::weak_ptr<MyErrorKnowledgeViewController> weak = self();
  KpNetwork::POSTWithURL("/Examination/ShowKnowledgePointCategory",
                         Value{{"knowledgePointCategoryId", KpErrorBookScreens::shown(error.knowledgeid)}},
                         ticket.guard([weak](const Value& reply) {
                           auto s = weak.lock();
                           if (!s) return;
                           // A reply that KpReply does not judge a success is dropped with no
                           // toast. datadict keeps its value, so the next appearance asks again.
                           if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) return;
                           s->datadict = valueFor(reply, "data");
                           if (!s->fill(s->datadict)) ProgressHUD_Toast::showError("当前没有解析");
                         }));
}

bool MyErrorKnowledgeViewController::fill(const Value& data) {
  const Value& analysis = valueFor(data, "Analysis");
  const Value& videos = valueFor(data, "apiKnowledgePointCategoryVideoList");
  const bool hasVideo = videos.is_array() && !videos.empty();
  // A null analysis with no video list returns at once and leaves the labels and heights
  // untouched. A non-null analysis that shows as empty text keeps the 50-point height.
  if (analysis.is_null() && !hasVideo) return false;
  const std::string text = KpErrorBookScreens::shown(analysis);
  if (text.empty()) {
    detialheight.constant = 50;
  } else {
    NSTextAttributes attributes;
    attributes.font = knowledgeDetail ? knowledgeDetail->font() : UIFont::systemFontOfSize(14);
    const double width = knowledgeDetail ? knowledgeDetail->width() : UIScreen::mainScreen().bounds().size.width - 40;
    // The height is the text's bounding height at the label's width, limited by the 1000-point
    // box, plus 20 of padding. Text measuring 62 points gives an 82-point label.
    detialheight.constant =
        boundingRectWithSize(text, CGSizeMake(width, 1000), NSStringDrawingUsesLineFragmentOrigin, attributes).size.height + 20;
  }
  if (knowledgeDetail) knowledgeDetail->setText(text);
  if (knowledgeTitle) knowledgeTitle->setText(KpErrorBookScreens::shown(valueFor(data, "Name")));
  if (hasVideo) {
    videoheight.constant = 100;
    // Only the first video is kept; playaudio reads its "Video" field.
    videodict = videos[0];
    if (videoInfo) videoInfo->setText(KpErrorBookScreens::shown(valueFor(videodict, "Name")));
  }
  relayout();
  return true;
}

void MyErrorKnowledgeViewController::relayout() {
  // Until the nib's views are in place there is nothing to stack, so the call does nothing.
  if (!knowledgeTitle || !knowledgeDetail || !videoView) return;
  // A name too long for one line wraps.
  knowledgeTitle->setHeight(std::max(30.0, knowledgeTitle->sizeThatFits(CGSizeMake(knowledgeTitle->width(), 1000)).height));
  // Each view starts 10 below the one above. A 30-point title at y 16, an 82-point analysis and a
  // 100-point video area give bottoms of 46, 138 and 248, and a content height of 268.
  knowledgeDetail->setFrame(CGRectMake(knowledgeDetail->x(), CGRectGetMaxY(knowledgeTitle->frame()) + 10,
                                       knowledgeDetail->width(), detialheight.constant));
  videoView->setFrame(CGRectMake(videoView->x(), CGRectGetMaxY(knowledgeDetail->frame()) + 10, videoView->width(),
                                 videoheight.constant));
  if (scroller) scroller->setContentSize(CGSizeMake(scroller->width(), CGRectGetMaxY(videoView->frame()) + 20));
}

void MyErrorKnowledgeViewController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  // Restacks after every layout pass, so the frames follow the latest constants.
  relayout();
}

void MyErrorKnowledgeViewController::goBack(const std::shared_ptr<UIButton>&) {
  KpErrorBookScreens::pop(*this);
}

void MyErrorKnowledgeViewController::playaudio(const std::shared_ptr<UIControl>&) {
  const std::string video = KpErrorBookScreens::shown(valueFor(videodict, "Video"));
  // A point without videos leaves videodict empty, so the tap opens nothing.
  if (video.empty()) return;
  auto playerScreen = KpScreenSlots::make("DWCustomPlayerViewController", Value{{"videoId", video}, {"videoTitle", ""}});
  // If the player screen cannot be made, or there is no navigation controller, the tap has no
  // effect.
  if (!playerScreen || !navigationController()) return;
  playerScreen->hidesBottomBarWhenPushed = true;
  navigationController()->pushViewController(playerScreen, false);
}
