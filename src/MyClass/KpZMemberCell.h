#pragma once
#include "foundation/ObjectClass.h"
// A classmate (nib "KpZMemberCell", reuse id "MEMBERID", 80 high): round picture, name, join
// time and the challenge button, which reports 100 to `block`.
#include <functional>
#include <memory>

#include "uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;

class KpZMemberCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZMemberCell)

  std::shared_ptr<UIImageView> headimg;
  std::shared_ptr<UILabel> name;
  std::shared_ptr<UILabel> date;
  std::shared_ptr<UIButton> challengeBtn;
  std::function<void(int)> block;

  void challenge();

  static void registerNib();
};
