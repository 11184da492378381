#pragma once
// Study planning ("学习规划", nib "KpStudyPlanController"): one button per course type and one
// for the learning robot; each lays a page of the web server over the screen.
#include <memory>
#include <string>

#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;

class KpStudyPlanController : public UIViewController {
 public:
  static std::shared_ptr<KpStudyPlanController> initWithNibName(const std::string& nibName);
  OBJECT_CLASS(KpStudyPlanController)
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void initNavigationBar();
  void goBack(const std::shared_ptr<UIButton>& sender);
  void showLanguageAjustView(const std::shared_ptr<UIButton>& sender);
  void showLevel11(const std::shared_ptr<UIButton>& sender);
  void showLevel12(const std::shared_ptr<UIButton>& sender);
  void showLevel14(const std::shared_ptr<UIButton>& sender);
  void showLevel13(const std::shared_ptr<UIButton>& sender);
  void showPrimary(const std::shared_ptr<UIButton>& sender);
  void showMiddle1(const std::shared_ptr<UIButton>& sender);
  void showMiddle2(const std::shared_ptr<UIButton>& sender);
  void showMiddle3(const std::shared_ptr<UIButton>& sender);
  void showMiddle4(const std::shared_ptr<UIButton>& sender);
  void showMiddle5(const std::shared_ptr<UIButton>& sender);
  void showRobot(const std::shared_ptr<UIButton>& sender);
  // Lays the course type's page over the screen (after the current event).
  void showWebViewWithSpace(const std::string& code);

  // The page of a course type; the code goes into the query percent-encoded.
  static std::string courseTypeURL(const std::string& code);
  static std::string learningRobotURL();

  std::shared_ptr<AVAudioPlayer> player;

  static void registerNib();

 private:
  void showOverlay(const std::string& url, bool boundsFrame);
  std::string nibName_;
};
