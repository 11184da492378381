#pragma once
// "知识点解析": a knowledge point's name, its analysis and its first explanation video (nib
// "MyErrorKnowledgeViewController": `knowledgeTitle`, `knowledgeDetail`, the video area
// `videoView` with `videoInfo` and a play button wired to `playaudio:`, and the height
// constraints `detialheight` and `videoheight`, which lay the three out one under the other in
// a scroll view).
// Asked at each appearance until the analysis has come.
#include <memory>
#include <string>

#include "exam/KpError.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UIControl;
class UILabel;
class UIScrollView;

// A height constraint of the nib: changing it lays the screen out again.
struct KpHeightConstraint {
  double constant = 0;
};

class MyErrorKnowledgeViewController : public UIViewController {
 public:
  OBJECT_CLASS(MyErrorKnowledgeViewController)
  static std::shared_ptr<MyErrorKnowledgeViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void goBack(const std::shared_ptr<UIButton>& sender);
  void playaudio(const std::shared_ptr<UIControl>& sender);

  // Fills the page from the reply's `data`; false when it has neither analysis nor video.
  bool fill(const Value& data);
  // Stacks title, analysis and video area by the constraints.
  void relayout();

  KpEasyError error;
  Value datadict;
  Value videodict;
  std::shared_ptr<UILabel> knowledgeTitle, knowledgeDetail, videoInfo;
  std::shared_ptr<UIView> videoView;
  // Holds the three; its content reaches the video area's bottom.
  std::shared_ptr<UIScrollView> scroller;
  std::shared_ptr<UIButton> playButton;
  KpHeightConstraint detialheight, videoheight;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  KpRequestOwner requests_;
};
