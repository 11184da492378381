#pragma once
// The app's video screen: pushed with a video-cloud id, it turns itself to landscape, asks the
// video cloud for the clip's play information, plays the default quality full screen and offers
// its own controls: back and quality in a header; play, times, seek slider and picture size in a
// footer; a volume slider on the left; a centred status text; popup menus for quality and
// picture size. The controls hide on the tenth tick after the last touch that shows them; a
// single tap toggles them and a double tap leaves. While the screen is shown the app's
// background music is stopped.
//
// Landscape: our views keep their bounds' size when a frame is set under a rotation, so the root
// view gets rotation +pi/2, bounds (0, 0, h, w) and the screen's centre: the screen is laid out
// landscape and drawn turned over the portrait window.
//
// The tick (a one-second run-loop timer from creation until leaving), the video cloud's blocks
// and the menus' blocks hold the screen weakly.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIViewController.h"

class DWMediaSubtitle;
class DWPlayerMenuView;
class DWTableView;
class NSTimer;
class UIButton;
class UIControl;
class UILabel;
class UISlider;
class UITableViewCell;
class UITapGestureRecognizer;
class UIView;
class VideoCloudMoviePlayer;
class NSIndexPath;
struct NSNotification;

class DWCustomPlayerViewController : public UIViewController, public UIGestureRecognizerDelegate {
 public:
  OBJECT_CLASS(DWCustomPlayerViewController)
  // initWithNibName:bundle: (plain init): the player, the observers and the tick.
  DWCustomPlayerViewController();
  void didCreate();
  ~DWCustomPlayerViewController() override;

  // Set by the opener.
  std::string videoId;
  bool videoIdSet = false;  // a nil id: no play information is asked for
  std::string videoTitle;
  std::string videoLocalPath;
  std::string where;

  void setVideoId(const std::string& id) {
    videoId = id;
    videoIdSet = true;
  }

  // State (read by tests through the same names).
  std::shared_ptr<VideoCloudMoviePlayer> player;
  Value playUrls;  // null until the play information has arrived
  Value currentPlayUrl;
  std::vector<std::string> qualityDescription;
  std::string currentQuality;
  double historyPlaybackTime = 0;
  double historyPlaybackTime2 = 0;
  long num = 0;
  std::shared_ptr<NSTimer> timer;
  bool hiddenAll = false;
  long hiddenDelaySeconds = 0;
  long currentQualityStatus = 0;
  long currentScreenSizeStatus = 1;
  long currentSubtitleStatus = 1;

  // Views.
  std::shared_ptr<UILabel> videoStatusLabel;
  std::shared_ptr<UIView> bgView, alertView;
  std::shared_ptr<UIView> overlayView, videoBackgroundView, headerView, footerView;
  std::shared_ptr<UIButton> backButton, qualityButton, screenSizeButton, subtitleButton, playbackButton;
  std::shared_ptr<DWPlayerMenuView> qualityView, screenSizeView, subtitleView;
  std::shared_ptr<DWTableView> qualityTable, screenSizeTable, subtitleTable;
  std::shared_ptr<UILabel> movieSubtitleLabel;
  std::shared_ptr<DWMediaSubtitle> mediaSubtitle;
  std::shared_ptr<UISlider> durationSlider, volumeSlider;
  std::shared_ptr<UILabel> currentPlaybackTimeLabel, durationLabel;
  std::shared_ptr<UIView> volumeView;
  std::shared_ptr<UITapGestureRecognizer> signelTap, doubleClickTap;

  // Life.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool prefersStatusBarHidden() const override { return true; }
  void doForceScreenRotate();
  void loadPlayer();
  void loadPlayUrls();
  void resetViewContent();
  void resetQualityView();
  void switchQuality(long index);
  void resetPlayer();
  void playLocalVideo();
  void addObserverForMPMoviePlayController();
  void removeAllObserver();
  void moviePlayerDurationAvailable();
  void moviePlayerLoadStateDidChange();
  void moviePlayerPlaybackDidFinish(const NSNotification& notification);
  void moviePlayerPlaybackStateDidChange();
  void addTimer();
  void removeTimer();
  void timerHandler();
  void creatAlertViewWithTitle(const std::string& title, const std::string& content, const std::string& cancelTitle,
                               const std::string& otherTitle);
  void alertCancleClick(const std::shared_ptr<UIControl>& sender);
  void alertOtherClick(const std::shared_ptr<UIControl>& sender);

  // Controls (built by viewDidLoad).
  void loadHeaderView();
  void loadQualityView();
  void reloadQualityView();
  void loadMovieSubtitle();
  void loadBackButton();
  void loadFooterView();
  void loadPlaybackButton();
  void loadCurrentPlaybackTimeLabel();
  void loadScreenSizeView();
  void loadDurationLabel();
  void loadPlaybackSlider();
  void loadVolumeView();
  void loadVideoStatusLabel();
  void loadSubtitleView();

  void backButtonAction(const std::shared_ptr<UIControl>& sender);
  void qualityButtonAction(const std::shared_ptr<UIControl>& sender);
  void screenSizeButtonAction(const std::shared_ptr<UIControl>& sender);
  void subtitleButtonAction(const std::shared_ptr<UIControl>& sender);
  void playbackButtonAction(const std::shared_ptr<UIControl>& sender);
  void durationSliderMoving(const std::shared_ptr<UIControl>& sender);
  void durationSliderDone(const std::shared_ptr<UIControl>& sender);
  void volumeSliderMoved(const std::shared_ptr<UIControl>& sender);
  void volumeSliderTouchDone(const std::shared_ptr<UIControl>& sender);
  void handleSignelTap(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void handleDoubleClickTap(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer& recognizer, const UITouch& touch) override;

  void switchScreenSizeMode(long mode);
  static CGRect getScreentSizeWithRefrenceFrame(CGRect frame, float scaling);
  void hiddenTableViewsExcept(const std::shared_ptr<UIView>& view);
  void hiddenTableViews();
  void hiddenAllView();
  void showBasicViews();
  void showMovieSubtitle();
  void hiddenMovieSubtitle();

  // The integer value of the system version's major number ("10.3" is 10).
  static int systemMajorVersion();

 private:
  // One popup menu: its view, table, rows and marked row.
  struct MenuPlan {
    CGRect frame;
    bool upsideDown;
    CGRect tableFrame;
    std::string reuseId;
    long DWCustomPlayerViewController::*marked;
    std::function<std::vector<std::string>(DWCustomPlayerViewController&)> rows;
    long shownRows;  // rows that carry text and act; -1: all
    std::function<void(DWCustomPlayerViewController&, long row)> action;
  };
  void buildMenu(const MenuPlan& plan, std::shared_ptr<DWPlayerMenuView>& view, std::shared_ptr<DWTableView>& table);
  void toggleMenu(const std::shared_ptr<DWPlayerMenuView>& menu);
  std::vector<std::shared_ptr<UIView>> basicViews() const;
  void showStatus(const std::string& text);
  void hideStatus();

  bool oldLayout_ = false;  // a system before major version 7: 20 points for the status bar
  bool left_ = false;
};
