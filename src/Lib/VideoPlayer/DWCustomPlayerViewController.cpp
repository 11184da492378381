/*
 * Drives the video screen's playback. The constructor makes the video-cloud player, didCreate
 * hooks its notifications and a one-second tick, and viewDidLoad turns the root view to landscape,
 * lays the picture and controls over it and picks what to play. With a video-cloud id,
 * loadPlayUrls keeps the answer in playUrls, and resetViewContent chooses the entry to play and
 * rebuilds the quality menu. A quality row goes through switchQuality and resetPlayer, which
 * resume at the last ticked position. viewWillDisappear stops the player, drops the observers and
 * the tick, and turns the view back to portrait.
 */
#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"

#include <cmath>

#include "Lib/VideoPlayer/DWMediaSubtitle.h"
#include "Lib/VideoPlayer/DWTools.h"
#include "Lib/VideoPlayer/NSString_date.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSTimer.h"
#include "foundation/Settings.h"
#include "media/MPMoviePlayerController.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIDevice.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UISlider.h"
#include "uikit/UIView.h"
#include "quartz/CALayer.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::kPi;

// Whole seconds of a player time; NaN, infinite and negative times count as 0.
long long wholeSeconds(double seconds) {
  // Guards the cast, because a NaN or infinite duration reported before the clip is known has no
  // integer value. For example, 65.9 becomes 65.
  if (!std::isfinite(seconds) || seconds < 0) return 0;
  return static_cast<long long>(seconds);
}

}  // namespace

// The three quality names and "普通" are what the quality menu shows before play information
// arrives; resetQualityView replaces both. The user id and key are read from Settings under the
// videoCloud keys.
DWCustomPlayerViewController::DWCustomPlayerViewController()
    : qualityDescription{"普通", "清晰", "高清"}, currentQuality("普通") {
  player = VideoCloudMoviePlayer::initWithUserId(Settings::shared().string("videoCloud.userId"),
                                                 Settings::shared().string("videoCloud.apiKey"));
}

// The observers and the tick take weak references from self(), so they are set up in this step
// after construction rather than in the constructor; viewWillDisappear removes both.
void DWCustomPlayerViewController::didCreate() {
  addObserverForMPMoviePlayController();
  addTimer();
}

// Covers a screen that is destroyed without viewWillDisappear having run: the repeating timer and
// any pending play-information request are stopped here as well.
DWCustomPlayerViewController::~DWCustomPlayerViewController() {
  if (timer) timer->invalidate();
  if (player) player->cancelRequestPlayInfo();
}

int DWCustomPlayerViewController::systemMajorVersion() {
  // Takes the text before the first dot, so "10.3" gives "10" and then 10. A version with no dot,
  // such as "7", is used whole, because find returns npos and substr keeps the whole string.
  const std::string version = UIDevice::currentDevice().systemVersion();
  return intValue(Value(version.substr(0, version.find('.'))));
}

// MARK: set-up

void DWCustomPlayerViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // Must be set before doForceScreenRotate, loadPlayer and the overlay frame, because all three
  // read it to leave 20 points for the status bar on old systems; the overlay is shifted 20 to the
  // left for the same reason.
  oldLayout_ = systemMajorVersion() < 7;
  doForceScreenRotate();
  view()->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.8));
  loadPlayer();

  CGRect overlayFrame = view()->bounds();
  if (oldLayout_) overlayFrame.origin.x = -20;
  overlayView = UIView::create(overlayFrame);
  overlayView->setBackgroundColor(UIColor::clearColor());
  view()->addSubview(overlayView);

  loadHeaderView();
  loadFooterView();
  loadVolumeView();
  loadVideoStatusLabel();

  auto self = this->self();
  auto delegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(self);
  // The single tap toggles the controls and the double tap leaves. Because the single tap waits
  // for the double tap to fail, a double tap does not also toggle the controls. Both use this
  // screen as their delegate, so gestureRecognizer_shouldReceiveTouch can filter the single tap.
  signelTap = UITapGestureRecognizer::initWithTarget(self, &DWCustomPlayerViewController::handleSignelTap);
  signelTap->numberOfTapsRequired = 1;
  signelTap->delegate = delegate;
  doubleClickTap = UITapGestureRecognizer::initWithTarget(self, &DWCustomPlayerViewController::handleDoubleClickTap);
  doubleClickTap->numberOfTapsRequired = 2;
  doubleClickTap->delegate = delegate;
  signelTap->requireGestureRecognizerToFail(doubleClickTap);
  overlayView->addGestureRecognizer(signelTap);
  overlayView->addGestureRecognizer(doubleClickTap);

  // A video-cloud id wins over a local path. With neither, the alert gets no second button, so it
  // can only be dismissed.
  if (videoIdSet) {
    loadPlayUrls();
  } else if (!videoLocalPath.empty()) {
    playLocalVideo();
  } else {
    creatAlertViewWithTitle("提示", "没有可以播放的视频", "OK", "");
  }
  // Starts the hide countdown: the controls disappear on the tenth tick unless a touch restarts
  // it.
  hiddenDelaySeconds = 10;
}

void DWCustomPlayerViewController::doForceScreenRotate() {
  auto root = view();
  const CGSize size = root->frame().size;
  // Worked example on a 320x480 portrait screen: the root view gets a quarter turn and bounds of
  // 480x320 (500x300 on old systems), centred on the screen, so its subviews are laid out in
  // landscape.
  const double w = size.width, h = size.height;
  UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeRight, false);
  root->setTransform(CGAffineTransformMakeRotation(kPi / 2));
  const CGRect screen = UIScreen::mainScreen().bounds();
  if (oldLayout_) {
    root->setBounds(CGRectMake(0, 0, h + 20, w - 20));
  } else {
    root->setBounds(CGRectMake(0, 0, h, w));
  }
  root->setCenter(CGPointMake(screen.size.width / 2, screen.size.height / 2));
}

void DWCustomPlayerViewController::loadPlayer() {
  CGRect frame = view()->bounds();
  // On old systems the root's bounds are 20 points shorter, so the picture's black background
  // grows back by 20 to cover that space.
  if (oldLayout_) frame.size.height += 20;
  videoBackgroundView = UIView::create(frame);
  videoBackgroundView->setBackgroundColor(UIColor::blackColor());
  view()->addSubview(videoBackgroundView);
  player->setScalingMode(MPMovieScalingModeAspectFit);
  player->controlStyle = MPMovieControlStyleNone;
  auto picture = player->view();
  picture->setBackgroundColor(UIColor::clearColor());
  picture->setFrame(videoBackgroundView->bounds());
  videoBackgroundView->addSubview(picture);
}

void DWCustomPlayerViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto& center = NSNotificationCenter::defaultCenter();
  // Three notifications ask the app's background audio to stop; viewWillDisappear posts
  // "audioplay" to resume it.
  center.postNotificationName("audiostop");
  center.postNotificationName("audiostop2");
  center.postNotificationName("audiostop3");
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  UIApplication::sharedApplication().setStatusBarHidden(true);
}

void DWCustomPlayerViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Holds a strong reference for the rest of the teardown, so the screen stays alive while its
  // player, observers and tick are released.
  auto keep = self();
  NSNotificationCenter::defaultCenter().postNotificationName("audioplay");
  player->cancelRequestPlayInfo();
  // Seeks to the end, clears the content URL and then stops, which leaves the player at the end
  // with no content before the observers and the tick go.
  player->setCurrentPlaybackTime(player->duration());
  player->setContentURL("");
  player->stop();
  removeAllObserver();
  removeTimer();
  left_ = true;
  auto& app = UIApplication::sharedApplication();
  // Undoes doForceScreenRotate by restoring a portrait status bar and applying the opposite
  // quarter turn.
  app.setStatusBarOrientation(UIInterfaceOrientationPortrait, false);
  view()->setTransform(CGAffineTransformMakeRotation(-kPi / 2));
  app.setStatusBarHidden(false);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

// MARK: play information

void DWCustomPlayerViewController::loadPlayUrls() {
  player->videoId = videoId;
  player->timeoutSeconds = 10.0;
  // Both blocks capture the screen weakly and do nothing once it is gone, so a late answer never
  // acts on a closed screen.
  std::weak_ptr<DWCustomPlayerViewController> weak = self();
  player->failBlock = [weak](const std::string& error) {
    auto self = weak.lock();
    if (!self) return;
    NSLog("play information failed: " + error);
    self->showStatus("加载失败");
  };
  player->getPlayUrlsBlock = [weak](const Value& info) {
    auto self = weak.lock();
    if (!self) return;
    const Value& status = valueFor(info, "status");
    // The only success is status 0 with a non-empty qualities array. The answer is then kept in
    // playUrls, which also tells playbackButtonAction that play information exists.
    if (!status.is_null() && intValue(status) == 0) {
      const Value& qualities = valueFor(info, "qualities");
      if (!qualities.is_array() || qualities.empty()) {
        // Nothing to play: shown as a failure; the play button asks again.
        self->showStatus("加载失败");
        return;
      }
      self->playUrls = info;
      self->resetViewContent();
      return;
    }
    // Any other status shows an alert with the video id, the status and the status info, writing
    // "(null)" for a missing key. The second title is empty, so the alert only dismisses.
    const std::string statusText = info.is_object() && info.contains("status") ? describe(status) : "(null)";
    const std::string infoText =
        info.is_object() && info.contains("statusinfo") ? describe(valueFor(info, "statusinfo")) : "(null)";
    self->creatAlertViewWithTitle("提示", self->videoId + " " + statusText + ":" + infoText, "OK", "");
  };
  player->startRequestPlayInfo();
}

void DWCustomPlayerViewController::resetViewContent() {
  // Picks the entry whose "quality" equals "defaultquality". With no match, it keeps an entry
  // already chosen, or else takes the first one. Example: entries with qualities 10 and 20 and a
  // default of 20 play the second entry.
  const Value& qualities = valueFor(playUrls, "qualities");
  const Value& wanted = valueFor(playUrls, "defaultquality");
  bool found = false;
  if (qualities.is_array()) {
    for (const auto& entry : qualities) {
      if (valueFor(entry, "quality") == wanted) {
        currentPlayUrl = entry;
        found = true;
        break;
      }
    }
    if (!found && currentPlayUrl.is_null() && !qualities.empty()) currentPlayUrl = qualities.front();
  }
  // Only video-cloud play information carries quality names, so the quality button and menu are
  // rebuilt only in that case.
  if (videoIdSet) resetQualityView();
  player->prepareToPlay();
  player->play();
}

void DWCustomPlayerViewController::resetQualityView() {
  // Replaces the constructor's names with the answer's "qualityDescription" list, and the button
  // text with the "desp" of the default entry. It then rebuilds the button and menu so both show
  // the new values.
  qualityDescription.clear();
  if (const Value& names = valueFor(playUrls, "qualityDescription"); names.is_array()) {
    for (const auto& name : names) qualityDescription.push_back(stringValue(name));
  }
  const Value& wanted = valueFor(playUrls, "defaultquality");
  if (const Value& qualities = valueFor(playUrls, "qualities"); qualities.is_array()) {
    for (const auto& entry : qualities) {
      if (valueFor(entry, "quality") == wanted) {
        currentQuality = stringValue(valueFor(entry, "desp"));
        break;
      }
    }
  }
  reloadQualityView();
}

void DWCustomPlayerViewController::switchQuality(long index) {
  // A row acts only on play information it belongs to.
  const Value& qualities = valueFor(playUrls, "qualities");
  // An index outside the answer's entries, or an answer with no entries at all, leaves playback
  // untouched.
  if (!qualities.is_array() || index < 0 || static_cast<std::size_t>(index) >= qualities.size()) return;
  long current = -1;
  for (std::size_t i = 0; i < qualities.size(); ++i) {
    if (qualities[i] == currentPlayUrl) {
      current = static_cast<long>(i);
      break;
    }
  }
  // Choosing the row that is already playing returns here, so the clip is not restarted.
  if (current == index) return;
  currentPlayUrl = qualities[static_cast<std::size_t>(index)];
  currentQuality = stringValue(valueFor(currentPlayUrl, "desp"));
  if (qualityButton) qualityButton->setTitle(currentQuality, UIControlStateNormal);
  // num 2 marks a pending resume: the next Playing state in moviePlayerPlaybackStateDidChange
  // seeks to historyPlaybackTime2 and then clears the flag.
  num = 2;
  player->stop();
  resetPlayer();
}

void DWCustomPlayerViewController::resetPlayer() {
  player->setContentURL(stringValue(valueFor(currentPlayUrl, "playurl")));
  player->pause();
  showStatus("正在加载...");
  // Copies the last ticked position before play starts, because the ticks during reloading keep
  // overwriting historyPlaybackTime with the new clip's early positions.
  historyPlaybackTime2 = historyPlaybackTime;
  player->prepareToPlay();
  player->play();
}

void DWCustomPlayerViewController::playLocalVideo() {
  // playUrls becomes a one-key object, so playbackButtonAction toggles play and pause instead of
  // asking the video cloud for information.
  playUrls = Value{{"playurl", videoLocalPath}};
  player->setContentURL("file://" + videoLocalPath);
  player->prepareToPlay();
  player->play();
}

// MARK: the player's notifications

void DWCustomPlayerViewController::addObserverForMPMoviePlayController() {
  auto& center = NSNotificationCenter::defaultCenter();
  std::weak_ptr<DWCustomPlayerViewController> weak = self();
  // The player is handed over as its MPMoviePlayerController base, and that pointer is the object
  // each observer is registered for.
  const void* object = static_cast<MPMoviePlayerController*>(player.get());
  // observe runs only inside this function, so capturing center, weak and object by reference is
  // enough. Each handler locks the weak pointer and skips a screen that is gone.
  auto observe = [&](const std::string& name, std::function<void(DWCustomPlayerViewController&, const NSNotification&)> act) {
    center.addObserver(
        weak, name,
        [weak, act](const NSNotification& n) {
          if (auto self = weak.lock()) act(*self, n);
        },
        object);
  };
  observe(MPMovieDurationAvailableNotification,
          [](DWCustomPlayerViewController& s, const NSNotification&) { s.moviePlayerDurationAvailable(); });
  observe(MPMoviePlayerLoadStateDidChangeNotification,
          [](DWCustomPlayerViewController& s, const NSNotification&) { s.moviePlayerLoadStateDidChange(); });
  observe(MPMoviePlayerPlaybackDidFinishNotification,
          [](DWCustomPlayerViewController& s, const NSNotification& n) { s.moviePlayerPlaybackDidFinish(n); });
  observe(MPMoviePlayerPlaybackStateDidChangeNotification,
          [](DWCustomPlayerViewController& s, const NSNotification&) { s.moviePlayerPlaybackStateDidChange(); });
}

void DWCustomPlayerViewController::removeAllObserver() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void DWCustomPlayerViewController::moviePlayerDurationAvailable() {
  // Example: a duration of 3725.4 seconds shows as 3725 whole seconds, and the slider's range
  // becomes 0 to 3725.4, the same scale as the positions the tick writes into it.
  const long long duration = wholeSeconds(player->duration());
  if (durationLabel) durationLabel->setText(DWTools::formatSecondsToString(duration));
  if (currentPlaybackTimeLabel) currentPlaybackTimeLabel->setText(DWTools::formatSecondsToString(0));
  if (durationSlider) {
    durationSlider->setMinimumValue(0);
    durationSlider->setMaximumValue(static_cast<float>(std::isfinite(player->duration()) ? player->duration() : 0));
  }
}

void DWCustomPlayerViewController::moviePlayerLoadStateDidChange() {
  switch (player->loadState()) {
    // Stalled shows the loading text, and Playable or PlaythroughOK clear it; other load states
    // leave the status as it is.
    case MPMovieLoadStateStalled: showStatus("正在加载..."); break;
    case MPMovieLoadStatePlayable:
    case MPMovieLoadStatePlaythroughOK: hideStatus(); break;
    default: break;
  }
}

void DWCustomPlayerViewController::moviePlayerPlaybackDidFinish(const NSNotification& notification) {
  switch (intValue(valueFor(notification.userInfo, MPMoviePlayerPlaybackDidFinishReasonUserInfoKey))) {
    // Only a playback error or a normal end changes the status text; any other finish reason
    // leaves it.
    case MPMovieFinishReasonPlaybackError: showStatus("加载失败"); break;
    case MPMovieFinishReasonPlaybackEnded: hideStatus(); break;
    default: break;
  }
}

void DWCustomPlayerViewController::moviePlayerPlaybackStateDidChange() {
  auto image = [this](const char* name) {
    if (playbackButton) playbackButton->setImage(UIImage::imageNamed(name), UIControlStateNormal);
  };
  switch (player->playbackState()) {
    case MPMoviePlaybackStateStopped: image("player-playbutton"); break;
    case MPMoviePlaybackStatePlaying:
      image("player-pausebutton");
      hideStatus();
      // Resume after a quality switch: seeks to the saved position once, then clears the flag so
      // later plays do not jump back.
      if (num == 2) {
        player->setCurrentPlaybackTime(historyPlaybackTime2);
        num = 0;
      }
      break;
    case MPMoviePlaybackStatePaused:
      image("player-playbutton");
      showStatus("暂停");
      break;
    case MPMoviePlaybackStateInterrupted:
      image("player-playbutton");
      showStatus("加载中。。。");
      break;
    case MPMoviePlaybackStateSeekingForward:
    case MPMoviePlaybackStateSeekingBackward: hideStatus(); break;
  }
}

// MARK: the tick

void DWCustomPlayerViewController::addTimer() {
  std::weak_ptr<DWCustomPlayerViewController> weak = self();
  // Repeats every second. Once the screen is gone, the block invalidates its own timer.
  timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer& t) {
    if (auto self = weak.lock()) self->timerHandler();
    else t.invalidate();
  });
}

void DWCustomPlayerViewController::removeTimer() {
  if (timer) timer->invalidate();
  timer.reset();
}

void DWCustomPlayerViewController::timerHandler() {
  // Each tick copies the position to the labels and the seek slider, and records it in
  // historyPlaybackTime for quality switches.
  const double position = player->currentPlaybackTime();
  if (currentPlaybackTimeLabel) currentPlaybackTimeLabel->setText(DWTools::formatSecondsToString(wholeSeconds(position)));
  if (durationLabel) durationLabel->setText(DWTools::formatSecondsToString(wholeSeconds(player->duration())));
  if (durationSlider) durationSlider->setValue(static_cast<float>(position));
  historyPlaybackTime = position;
  // Countdown: a touch sets 10, and each tick lowers it by one. The tick that finds 1 hides the
  // controls and leaves 0, so they hide on the tenth tick; at 0 the countdown stops.
  if (!hiddenAll && hiddenDelaySeconds >= 1) {
    if (hiddenDelaySeconds == 1) hiddenAllView();
    --hiddenDelaySeconds;
  }
  // Looks up the subtitle for the position only when both the label and a started subtitle file
  // exist; no match shows empty text.
  if (movieSubtitleLabel && mediaSubtitle) movieSubtitleLabel->setText(mediaSubtitle->searchWithTime(position).value_or(""));
}

// MARK: status text

void DWCustomPlayerViewController::showStatus(const std::string& text) {
  // Without the status label, status changes are ignored.
  if (!videoStatusLabel) return;
  videoStatusLabel->setHidden(false);
  videoStatusLabel->setText(text);
}

void DWCustomPlayerViewController::hideStatus() {
  if (videoStatusLabel) videoStatusLabel->setHidden(true);
}

// MARK: the custom alert

void DWCustomPlayerViewController::creatAlertViewWithTitle(const std::string& title, const std::string& content,
                                                           const std::string& cancelTitle,
                                                           const std::string& otherTitle) {
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  // A is the alert's width, scaled from 300 on a 320-wide screen. H serves as the landscape width,
  // so a 320x480 screen gives a 300-wide alert at x 90.
  const double W = screen.width, H = screen.height, A = W * 300 / 320;
  bgView = UIView::create(CGRectMake(0, 0, H, W));
  bgView->setBackgroundColor(UIColor::clearColor());
  bgView->setAlpha(0.5);
  view()->addSubview(bgView);

  alertView = UIView::create(CGRectZero);
  alertView->setBackgroundColor(UIColor::whiteColor());
  alertView->setClipsToBounds(true);
  alertView->layer()->setCornerRadius(10);
  view()->addSubview(alertView);

  auto titleLabel = UILabel::create(CGRectMake(20, 5, A - 40, 30));
  titleLabel->setFont(UIFont::boldSystemFontOfSize(16));
  titleLabel->setTextAlignment(NSTextAlignment::Center);
  titleLabel->setText(title);
  alertView->addSubview(titleLabel);

  // T is the height the content needs at width A - 30. The alert is T + 100 tall: the title sits
  // at 5, the content at 40, a line at T + 50, and the 30-point buttons at T + 60.5.
  const double T = NSString_date::getTextHeight(content, A - 30).height;
  auto contentLabel = UILabel::create(CGRectMake(15, 40, A - 30, T));
  contentLabel->setFont(UIFont::systemFontOfSize(15));
  contentLabel->setTextAlignment(NSTextAlignment::Center);
  contentLabel->setNumberOfLines(0);
  contentLabel->setText(content);
  alertView->addSubview(contentLabel);

  auto line = UIView::create(CGRectMake(0, 40 + T + 10, A, 0.5));
  line->setBackgroundColor(UIColor::lightGrayColor());
  alertView->addSubview(line);

  const double y = 40 + T + 10 + 0.5 + 10;
  auto self = this->self();
  auto button = [&](CGRect frame, const std::string& text, void (DWCustomPlayerViewController::*action)(const std::shared_ptr<UIControl>&)) {
    auto b = UIButton::buttonWithType(UIButtonType::System);
    b->setFrame(frame);
    b->setTitle(text, UIControlStateNormal);
    b->setTitleColor(UIColor::colorWithRed(44 / 255.0, 112 / 255.0, 246 / 255.0, 1), UIControlStateNormal);
    b->addTarget(self, action, UIControlEventTouchUpInside);
    alertView->addSubview(b);
  };
  // With no second title, one cancel button spans the full width; otherwise two buttons of
  // W*150/320 each sit side by side.
  if (otherTitle.empty()) {
    button(CGRectMake(0, y, A, 30), cancelTitle, &DWCustomPlayerViewController::alertCancleClick);
  } else {
    button(CGRectMake(0, y, W * 150 / 320, 30), cancelTitle, &DWCustomPlayerViewController::alertCancleClick);
    button(CGRectMake(W * 150 / 320, y, W * 150 / 320, 30), otherTitle, &DWCustomPlayerViewController::alertOtherClick);
  }
  alertView->setFrame(CGRectMake((H - A) / 2, (W - 100 - T) / 2 - 10, A, T + 100));
}

// Removes and releases both alert views, so the next alert builds fresh ones.
void DWCustomPlayerViewController::alertCancleClick(const std::shared_ptr<UIControl>&) {
  if (bgView) bgView->removeFromSuperview();
  if (alertView) alertView->removeFromSuperview();
  bgView.reset();
  alertView.reset();
}

// The second button asks for the play information again.
void DWCustomPlayerViewController::alertOtherClick(const std::shared_ptr<UIControl>&) { loadPlayUrls(); }
