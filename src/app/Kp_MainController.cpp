/*
 * Builds the main tab screen's tabs and bottom bar, turns bottom-bar taps into setSelectedIndex,
 * and runs the background music. HuoQuWenJian reads the playlist, and GaiBianShuZhi opens the
 * track at the static page. When a track ends, nextButtonAct advances page and reopens the next
 * one. Every play call is gated by the "switchs" user default. Other screens play, stop, pause or
 * re-check the music through notifications, and needsToResume records a pause so that
 * viewWillAppear can reload.
 */
#include "app/Kp_MainController.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "Lib/audio/KpPlaylist.h"
#include "Lib/audio/KpScreenSound.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITabBar.h"
#include "uikit/UITapGestureRecognizer.h"

// It is static so that a replacement main screen, built whenever the shell swaps it, continues at
// the same track.
int Kp_MainController::page = 0;

namespace {

// A tab whose screen is not available: an empty screen with the tab's title.
std::shared_ptr<UIViewController> emptyTab() {
  auto vc = std::make_shared<UIViewController>();
  vc->view()->setBackgroundColor(UIColor::whiteColor());
  return vc;
}

}  // namespace

bool Kp_MainController::musicSwitchOn() {
  // The switch is on only when the stored value reads as 1; any other value, as intValue reads it,
  // counts as off.
  return intValue(NSUserDefaults::standardUserDefaults().objectForKey("switchs")) == 1;
}

Kp_MainController::~Kp_MainController() {
  // Stops the current track when the screen is destroyed.
  if (audioPlayer) audioPlayer->stop();
}

void Kp_MainController::viewDidLoad() {
  UITabBarController::viewDidLoad();
  // 1. The playlist and the current track (playing when the switch is on).
  HuoQuWenJian();
  // 2.
  auto v = view();
  v->setBackgroundColor(UIColor::whiteColor());
  // 3. The tab set.
  auto app = AppDelegate::APP();
  // When there is no app delegate, the else branch is taken.
  if (app && app->hasNoData) {
    addchildrenControllers();
  } else {
    addchildrenControllersNoData();
  }
  // 4. The bottom bar.
  addselectToolBar();
  // 5. The music button, which stays hidden.
  const double width = UIScreen::mainScreen().bounds().size.width;
  auto self = this->self();
  audioButton = UIButton::buttonWithType(UIButtonType::Custom);
  audioButton->setFrame(CGRectMake(width - 40, 70, 30, 30));
  audioButton->setBackgroundImage(UIImage::imageNamed("music_on"), UIControlStateNormal);
  audioButton->setBackgroundImage(UIImage::imageNamed("music_off"), UIControlStateSelected);
  audioButton->addTarget(self, &Kp_MainController::audionButtonClick, UIControlEventTouchUpInside);
  v->addSubview(audioButton);
  // 6. A tap anywhere closes the side menu; rows and controls below still get their touches.
  v->setUserInteractionEnabled(true);
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_MainController::hideLefView);
  tap->cancelsTouchesInView = false;
  v->addGestureRecognizer(tap);
  // 7. Notifications.
  auto& center = NSNotificationCenter::defaultCenter();
  // Each observer holds only a weak pointer, so a notification arriving after the controller is
  // freed does nothing.
  std::weak_ptr<Kp_MainController> weak = self;
  // Captures by reference, which is fine because the lambda is only called during viewDidLoad.
  auto on = [&](const char* name, void (Kp_MainController::*handler)()) {
    center.addObserver(std::weak_ptr<const void>(self), name, [weak, handler](const NSNotification&) {
      if (auto s = weak.lock()) ((*s).*handler)();
    });
  };
  on("modifyaudioplay", &Kp_MainController::setAudioPlay);
  on("audioplay", &Kp_MainController::audioPlay);
  on("audiostop", &Kp_MainController::audioStop);
  on("audiopause", &Kp_MainController::audioPause);
  // 8.
  if (musicSwitchOn()) {
    audioButton->setSelected(false);
    if (audioPlayer) audioPlayer->play();
  } else {
    audioButton->setSelected(true);
  }
}

void Kp_MainController::viewWillAppear(bool animated) {
  UITabBarController::viewWillAppear(animated);
  if (audioButton) audioButton->setHidden(true);
  // The tab bar's own item buttons give way to the bottom bar.
  auto bar = tabBar();
  const auto subviews = bar->subviews();
  for (const auto& sub : subviews) {
    // Only controls are removed; the bottom bar is a plain view added to the bar, so it stays.
    if (sub->isControl()) sub->removeFromSuperview();
  }
  bar->setHidden(false);
  bar->translucent = true;
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  // After a pause, reappearing reloads the playlist and reopens the track at page from its start
  // instead of resuming the paused player.
  if (musicSwitchOn() && needsToResume) {
    HuoQuWenJian();
    needsToResume = false;
  }
  // The member holds the returned sound object for as long as this screen keeps it.
  player = KpScreenSound::play("ui_click_in");
}

void Kp_MainController::setchildrenVC(std::vector<std::shared_ptr<UIViewController>>& tabs,
                                      std::shared_ptr<UIViewController> vc, const std::string& title) {
  vc->setTitle(title);
  tabs.push_back(std::move(vc));
}

std::vector<std::shared_ptr<UIViewController>> Kp_MainController::thirdAndSecondTabs() {
  std::vector<std::shared_ptr<UIViewController>> tabs;
  std::shared_ptr<UIViewController> myClass;
  // A missing storyboard or identifier falls back to an empty screen, so there are still three
  // tabs.
  if (auto board = UIStoryboard::storyboardWithName("MyClass")) {
    myClass = board->instantiateViewControllerWithIdentifier("KpMyClassPage");
  }
  setchildrenVC(tabs, myClass ? myClass : emptyTab(), "我的班级");
  auto free = KpScreenSlots::make("Kp_PleasesStudyContoller");
  setchildrenVC(tabs, free ? free : emptyTab(), "随意学");
  return tabs;
}

void Kp_MainController::addchildrenControllers() {
  std::vector<std::shared_ptr<UIViewController>> tabs;
  auto plan = KpScreenSlots::make("Kp_PlanStudyController");
  // planVC keeps the first tab.
  planVC = plan ? plan : emptyTab();
  setchildrenVC(tabs, planVC, "规划学习");
  for (auto& t : thirdAndSecondTabs()) tabs.push_back(t);
  setViewControllers(tabs);
}

void Kp_MainController::addchildrenControllersNoData() {
  std::vector<std::shared_ptr<UIViewController>> tabs;
  auto choose = KpScreenSlots::make("KpZChooseJiaoCaiViewController", Value{{"popFromMain", true}});
  planVC = choose ? choose : emptyTab();
  setchildrenVC(tabs, planVC, "教材选择");
  for (auto& t : thirdAndSecondTabs()) tabs.push_back(t);
  setViewControllers(tabs);
}

void Kp_MainController::replaceChildren(bool noData) {
  // The old tabs are dropped before the new set is built.
  setViewControllers({});
  if (noData) {
    addchildrenControllersNoData();
  } else {
    addchildrenControllers();
  }
}

void Kp_MainController::addselectToolBar() {
  const double width = UIScreen::mainScreen().bounds().size.width;
  // Creates a 45-high strip at the top of the tab bar, as wide as the screen.
  bottomView = Kp_BottomView::initWithFrame(CGRectMake(0, 0, width, 45));
  bottomView->setBackgroundColor(UIColor::clearColor());
  bottomView->setAlpha(1.0);
  tabBar()->addSubview(bottomView);
  bottomView->delegate = self();
}

// The index is the button's tag, 0 to 2, in the same order as the tabs.
void Kp_MainController::BottomView_andSelectIndex(Kp_BottomView&, int index) { setSelectedIndex(index); }

void Kp_MainController::showTab(int index) {
  setSelectedIndex(index);
  // Reads back selectedIndex so the bar highlights whichever tab the controller actually ended on.
  if (bottomView) bottomView->showSelected(selectedIndex());
}

void Kp_MainController::hideLefView(const std::shared_ptr<UIGestureRecognizer>&) {
  // The slider shell observes this name and closes the menu.
  NSNotificationCenter::defaultCenter().postNotificationName("hideslideaction");
}

// ---- Music

void Kp_MainController::HuoQuWenJian() {
  array = KpPlaylist::read("music");
  GaiBianShuZhi();
}

void Kp_MainController::GaiBianShuZhi() {
  // The old player is stopped and released first, so an empty playlist or a missing file leaves no
  // player at all.
  if (audioPlayer) audioPlayer->stop();
  audioPlayer.reset();
  // An empty or missing playlist plays nothing; an index past the end starts again at 0.
  if (array.empty()) return;
  // For example, page 5 with 3 tracks becomes 0.
  if (page < 0 || page >= static_cast<int>(array.size())) page = 0;
  // The entry is looked up with an empty type, so it is used as the whole resource name.
  auto path = NSBundle::mainBundle().pathForResource(array[page], "");
  if (!path) {
    NSLog("music track not found: " + array[page]);
    return;
  }
  audioPlayer = AVAudioPlayer::initWithContentsOfURL(*path);
  if (!audioPlayer) return;
  audioPlayer->setVolume(0.5f);
  audioPlayer->setCurrentTime(0);
  // The delegate is set so that the end of the track reaches audioPlayerDidFinishPlaying and moves
  // to the next one.
  audioPlayer->delegate = self();
  if (audioButton) audioButton->setSelected(false);
  if (musicSwitchOn()) {
    audioPlayer->play();
  } else if (audioButton) {
    audioButton->setSelected(true);
  }
}

void Kp_MainController::nextButtonAct() {
  // With 3 tracks, page 2 wraps to 0 and page 0 moves to 1. With an empty playlist the limit is
  // -1, so page becomes 0 and GaiBianShuZhi returns early.
  if (page < static_cast<int>(array.size()) - 1) {
    ++page;
  } else {
    page = 0;
  }
  GaiBianShuZhi();
}

// Both finished and failed playbacks advance to the next track.
void Kp_MainController::audioPlayerDidFinishPlaying(AVAudioPlayer&, bool) { nextButtonAct(); }

void Kp_MainController::setAudioPlay() {
  if (musicSwitchOn()) {
    if (audioPlayer) audioPlayer->play();
    // Playing again ends a pause: the next lesson clip may pause the music again.
    needsToResume = false;
    if (audioButton) audioButton->setSelected(false);
  } else {
    if (audioPlayer) audioPlayer->stop();
    if (audioButton) audioButton->setSelected(true);
  }
  NSLog("playmusic");
}

void Kp_MainController::audioPlay() {
  if (!musicSwitchOn()) return;
  if (audioPlayer) audioPlayer->play();
  needsToResume = false;
}

void Kp_MainController::audioStop() {
  if (audioPlayer && audioPlayer->isPlaying()) audioPlayer->stop();
}

void Kp_MainController::audioPause() {
  // The flag is set only by a pause that actually happened, and a repeated "audiopause" does
  // nothing until play clears it.
  if (!needsToResume && audioPlayer && audioPlayer->isPlaying()) {
    audioPlayer->pause();
    needsToResume = true;
  }
}

void Kp_MainController::audionButtonClick(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  sender->setSelected(!sender->isSelected());
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // Selected, which shows "music_off", stores "0"; unselected stores "1", the value musicSwitchOn
  // accepts.
  defaults.setObject(sender->isSelected() ? "0" : "1", "switchs");
  defaults.synchronize();
  // Posting the notification instead of calling setAudioPlay directly lets every observer, this
  // one included, apply the new switch.
  NSNotificationCenter::defaultCenter().postNotificationName("modifyaudioplay");
}
