#pragma once
// An older, minimal player screen that no screen opens: the video cloud's player with its own
// embedded controls under a thin bar with a back button, turned to landscape. A tap on the
// picture or the back button leaves it.
#include <memory>
#include <string>

#include "uikit/UIViewController.h"

class UIButton;
class UIControl;
class UIGestureRecognizer;
class UIImageView;
class VideoCloudMoviePlayer;

class DetailVideoViewController : public UIViewController {
 public:
  OBJECT_CLASS(DetailVideoViewController)

  std::string video;
  std::shared_ptr<UIImageView> top;
  std::shared_ptr<UIButton> btn;
  std::shared_ptr<VideoCloudMoviePlayer> player;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void doForceScreenRotate();
  void back(const std::shared_ptr<UIControl>& sender);
  void tap(const std::shared_ptr<UIGestureRecognizer>& recognizer);
};
