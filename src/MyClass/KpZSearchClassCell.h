#pragma once
#include "foundation/ObjectClass.h"
// A class found by the join screen's search (nib "KpZSearchClassCell", 172 high): name, number
// and teacher, and the join button, which reports 500 to `block`.
#include <functional>
#include <memory>
#include <string>

#include "uikit/UITableViewCell.h"

class UIButton;
class UILabel;

class KpZSearchClassCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZSearchClassCell)

  std::shared_ptr<UILabel> classNameLbl;
  std::shared_ptr<UILabel> classNoLbl;
  std::shared_ptr<UILabel> classTeacherLbl;
  std::shared_ptr<UIButton> joinBtn;
  std::function<void(int)> block;

  void clickJoin();
  // The class name in two lines at most; one too long for them in a smaller font.
  void setClassName(const std::string& name);

  static void registerNib();
};
