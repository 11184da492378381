#pragma once
// The page of an "other" item: a title strip over a framed box with the explanation text and a
// listen button, the lesson picture with a play button for the lesson video (the whole picture
// part hidden when the item has no video), and the button into test training. No scroll view
// for the page as a whole; no request of its own.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "study/KpOther.h"
#include "study/modules/KpListenPlayers.h"
#include "uikit/UIViewController.h"

class UIButton;
class UIImageView;
class UIView;

class KpOtherController : public UIViewController {
 public:
  OBJECT_CLASS(KpOtherController)

  static constexpr const char* kNoVideoToast = "该视频正在升级,敬请期待!";

  KpOther other;
  std::string where;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void otherView();
  void soundClicks(const std::shared_ptr<UIButton>& sender);
  void videoButtonClick();
  void enterTrainClick();
  void stop();
  void audioPlay(const std::shared_ptr<UIButton>& sender);

  KpListenPlayers& listen() { return listen_; }
  std::shared_ptr<UIView> container() const { return container_; }
  std::shared_ptr<UIImageView> pictureBox() const { return pictureBox_; }
  std::shared_ptr<UIButton> listenButton() const { return listenButton_; }
  std::shared_ptr<UIButton> videoButton() const { return videoButton_; }
  std::shared_ptr<UIButton> enterButton() const { return enter_; }

 private:
  KpListenPlayers listen_;
  std::shared_ptr<UIView> container_;
  std::shared_ptr<UIImageView> pictureBox_;
  std::shared_ptr<UIButton> listenButton_;
  std::shared_ptr<UIButton> videoButton_;
  std::shared_ptr<UIButton> enter_;
};
