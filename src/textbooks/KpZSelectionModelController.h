#pragma once
#include "foundation/ObjectClass.h"
// The learning-mode choice ("模式选择"). Shown by the class's start-week screen (`flag` YES): a
// joystick tap cycles the mode picture 1, 2, 3 and "确定" reports the mode to the delegate.
// Used unshown by the textbook choice (`flag` NO): `selectionRightButtonClicks` adds the
// textbook to the pupil's own with mode "1"; the controller keeps itself alive until that reply.
// A refusal shows the server's message and an add without a reply says it failed: nothing is
// taken as added that the reply did not say (a retry of the same book goes under the same key).
// An add of a book whose add is still on its way sends nothing, whichever chooser asks: the
// first add's reply speaks for both.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "media/AVAudioPlayer.h"
#include "uikit/UIViewController.h"

class UIButton;
class UIImage;
class UIImageView;

class KpZSelectionModelControllerDelegate {
 public:
  virtual ~KpZSelectionModelControllerDelegate() = default;
  virtual void sendModleIndex(const std::string& mode) = 0;
};

class KpZSelectionModelController : public UIViewController, public AVAudioPlayerDelegate {
 public:
  OBJECT_CLASS(KpZSelectionModelController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override { UIViewController::viewWillAppear(animated); }

  void panGesture();
  void selectionLeftButtonClick();
  void selectionRightButtonClick();
  void selectionRightButtonClicks();

  bool flag = false;
  std::weak_ptr<KpZSelectionModelControllerDelegate> delegate;
  std::string textBookId;
  bool popFromMain = false;

  std::shared_ptr<UIImageView> moshiChoose;
  std::shared_ptr<UIImageView> yaogan;
  std::vector<std::shared_ptr<UIImage>> moshiImageArray;
  int tapCount = 0;
  std::shared_ptr<AVAudioPlayer> player;
  // Declared, never set.
  std::function<void()> MyBlock;
  std::weak_ptr<UIView> BGView;
  std::weak_ptr<UIButton> leftButton;
  std::weak_ptr<UIButton> rightButton;
  std::weak_ptr<UIImageView> moShiImageView;
  std::weak_ptr<UIImageView> yaoGanImageView;
  // Whether an add of the book is on its way (in this user session).
  static bool addOnItsWay(const std::string& textBookId);
  static bool anyAddOnItsWay();

 private:
  void choose(const std::string& mode, bool dismissAfterReport);
  // What follows an add: the toast, the study tabs when the chooser was the first tab, "netWork".
  void added(const Value& message);
};
