#pragma once
#include "foundation/ObjectClass.h"
// A challenge (nib "KpZChallengeCell", reuse id "KpZCHALLENGEID", 100 high): the pupil and the
// other pupil with their pictures, names and scores, the task's place in the book, the date and
// the result stamp.
#include <memory>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

class KpZChallengeCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZChallengeCell)

  std::shared_ptr<UIImageView> myImg;
  std::shared_ptr<UIImageView> otherImg;
  std::shared_ptr<UIImageView> resultImg;
  std::shared_ptr<UILabel> myname;
  std::shared_ptr<UILabel> mysocre;
  std::shared_ptr<UILabel> otherNmae;
  std::shared_ptr<UILabel> othersocer;
  std::shared_ptr<UILabel> bookName;
  std::shared_ptr<UILabel> dateLabel;

  static void registerNib();
};
