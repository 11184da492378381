#pragma once
#include "foundation/ObjectClass.h"
// A pupil of the teacher's class (nib "KpMemberCell", 64 high): picture, name, join time.
#include <memory>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

class KpMemberCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpMemberCell)

  std::shared_ptr<UIImageView> headImg;
  std::shared_ptr<UILabel> nameLbl;
  std::shared_ptr<UILabel> timeLbl;
  std::shared_ptr<UIImageView> back;

  static void registerNib();
};
