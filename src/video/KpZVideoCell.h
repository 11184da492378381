#pragma once
// A row of the explanation list (nib "KpZVideoCell"): the video's name, the "例题" label and five
// question buttons, tagged 11 to 15 in the content view and invisible (alpha 0) until the list
// gives them a question.
#include <memory>

#include "uikit/UITableViewCell.h"

class UIButton;
class UILabel;

class KpZVideoCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZVideoCell)

  static void registerNib();
  static constexpr const char* kExampleText = "例题：";

  std::weak_ptr<UIButton> oneButton, twoButton, threeButton, fourButton, fiveButton;
  std::weak_ptr<UILabel> nameLabel;
  std::weak_ptr<UILabel> exampleLbl;
};
