/*
 * Sets up a landscape player screen. The root view is turned a quarter turn by hand, then a video
 * cloud player is built from stored credentials, fetches its play info and fills the view, with an
 * image bar and a back button laid over it. Playback starts when the view appears; it stops, and
 * the info request is cancelled, when the view goes.
 */
#include "Lib/VideoPlayer/DetailVideoViewController.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITapGestureRecognizer.h"
#include "classify/KpLayout.h"

namespace {
using KpLayout::kPi;
}

void DetailVideoViewController::doForceScreenRotate() {
  auto root = view();
  const CGSize size = root->frame().size;
  UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeRight, false);
  // Rotating by π/2 and swapping width and height in the bounds keeps the view filling the screen,
  // now in landscape: a 320×480 view gets 480×320 bounds and is recentred on the screen.
  root->setTransform(CGAffineTransformMakeRotation(kPi / 2));
  root->setBounds(CGRectMake(0, 0, size.height, size.width));
  const CGRect screen = UIScreen::mainScreen().bounds();
  root->setCenter(CGPointMake(screen.size.width / 2, screen.size.height / 2));
}

void DetailVideoViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("back_02")));
  // The turn must come before the layout below, which reads the now-landscape bounds width for the
  // bar.
  doForceScreenRotate();
  player = VideoCloudMoviePlayer::initWithUserId(Settings::shared().string("videoCloud.userId"),
                                                 Settings::shared().string("videoCloud.apiKey"));
  player->videoId = video;
  player->setScalingMode(MPMovieScalingModeAspectFit);
  player->timeoutSeconds = 20;
  player->getPlayUrlsBlock = [](const Value& info) {
    const Value& status = valueFor(info, "status");
    // A missing or non-zero status is only logged; nothing here stops playback.
    if (status.is_null() || intValue(status) != 0) NSLog("playUrlsBlock invalid");
  };
  player->startRequestPlayInfo();

  const double w = view()->bounds().size.width;
  top = UIImageView::create(CGRectMake(0, 0, w, 33));
  top->setImage(UIImage::imageNamed("nav"));
  top->setUserInteractionEnabled(true);
  btn = UIButton::buttonWithType(UIButtonType::Custom);
  btn->setFrame(CGRectMake(0, 0, 30, 30));
  btn->setBackgroundImage(UIImage::imageNamed("14"), UIControlStateNormal);
  btn->addTarget(self(), &DetailVideoViewController::back, UIControlEventTouchUpInside);
  top->addSubview(btn);

  player->prepareToPlay();
  player->controlStyle = MPMovieControlStyleEmbedded;
  auto picture = player->view();
  picture->setFrame(view()->bounds());
  view()->addSubview(picture);
  // The bar is added after the picture so it lies above it and takes touches first; its user
  // interaction was enabled so the button inside can be pressed.
  view()->addSubview(top);
  picture->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self(),
                                                                       &DetailVideoViewController::tap));
}

void DetailVideoViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  player->play();
}

void DetailVideoViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // The navigation bar is shown again for the screen beneath.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  player->cancelRequestPlayInfo();
  player->stop();
}

void DetailVideoViewController::back(const std::shared_ptr<UIControl>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DetailVideoViewController::tap(const std::shared_ptr<UIGestureRecognizer>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
