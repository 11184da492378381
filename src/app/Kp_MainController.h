#pragma once
// The main tab screen: three tabs (study plan or textbook choice first, my class, free study)
// under a custom bottom bar, a tap anywhere that closes the side menu, and the background music:
// the "music" playlist played track after track while the music switch ("switchs") is "1",
// stopped, resumed and paused by other screens through notifications.
#include <memory>
#include <string>
#include <vector>

#include "app/Kp_BottomView.h"
#include "media/AVAudioPlayer.h"
#include "uikit/UITabBarController.h"

class UIButton;
class UIGestureRecognizer;

class Kp_MainController : public UITabBarController, public Kp_BottomViewDelegate, public AVAudioPlayerDelegate {
 public:
  Kp_MainController() = default;
  ~Kp_MainController() override;
  OBJECT_CLASS(Kp_MainController)

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Notification handlers.
  void setAudioPlay();  // "modifyaudioplay"
  void audioPlay();     // "audioplay"
  void audioStop();     // "audiostop"
  void audioPause();    // "audiopause"

  void BottomView_andSelectIndex(Kp_BottomView& bottomView, int index) override;
  // Selects the tab at `index` as a tap on the bottom bar would, without the tap's sound.
  void showTab(int index);
  void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override;

  // Rebuilds the tabs: the textbook set when true, the study set when false.
  void replaceChildren(bool noData);
  void audionButtonClick(const std::shared_ptr<UIButton>& sender);
  void hideLefView(const std::shared_ptr<UIGestureRecognizer>& recognizer);

  // Reads the playlist again and opens the track at `page`.
  void HuoQuWenJian();
  // Opens the track at `page` and plays it when the switch is on.
  void GaiBianShuZhi();
  // The next track, wrapping to the first.
  void nextButtonAct();

  std::shared_ptr<UIButton> audioButton;
  bool needsToResume = false;
  std::shared_ptr<UIViewController> planVC;
  std::vector<std::string> array;
  std::shared_ptr<AVAudioPlayer> audioPlayer;
  std::shared_ptr<AVAudioPlayer> player;
  std::shared_ptr<Kp_BottomView> bottomView;

  // The playlist position, shared by every main tab screen of the process.
  static int page;

 private:
  static bool musicSwitchOn();
  void addchildrenControllers();
  void addchildrenControllersNoData();
  void setchildrenVC(std::vector<std::shared_ptr<UIViewController>>& tabs, std::shared_ptr<UIViewController> vc,
                     const std::string& title);
  std::vector<std::shared_ptr<UIViewController>> thirdAndSecondTabs();
  void addselectToolBar();
};
