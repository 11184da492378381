#pragma once
#include "foundation/ObjectClass.h"
// A week of the start-week screen's plan (nib "KpModleCell"): the week's name, the unit of its
// first task, its task lines and the radio button, whose action runs `block`.
#include <functional>
#include <memory>

#include "uikit/UITableViewCell.h"

class UIButton;
class UILabel;

class KpModleCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpModleCell)

  std::shared_ptr<UILabel> weekLbl;
  std::shared_ptr<UILabel> unitLbl;
  std::shared_ptr<UILabel> contentLbl;
  std::shared_ptr<UIButton> btn;
  std::function<void()> block;

  void seclected();

  // The width the task lines are laid out in.
  static constexpr double kContentWidth = 80;
  static void registerNib();
};
