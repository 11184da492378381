#pragma once
// A learning-mode picker ("模式选择") with a lever that flips through the mode pictures. No
// screen opens it; it asks for the modes of its `textBookId` and reports the chosen one to its
// delegate as an integer.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIViewController.h"

class UIImageView;

class KpModleChooseDelegate {
 public:
  virtual ~KpModleChooseDelegate() = default;
  virtual void sendModleIndex(int mode) = 0;
};

class KpModleChoose : public UIViewController {
 public:
  OBJECT_CLASS(KpModleChoose)

  std::string textBookId;
  std::weak_ptr<KpModleChooseDelegate> delegate;
  Value modes;  // the reply's data
  int count = 0;
  std::shared_ptr<UIImageView> modeImage;
  std::shared_ptr<UIImageView> lever;

  void viewDidLoad() override;
  void tapLever();
  void clickOkChoose();
  void doBack();

 private:
  KpRequestOwner requests_;
};
