#pragma once
#include "foundation/ObjectClass.h"
// A row of the task chooser, made in code: the board picture, the task's name and the tick
// button ("r1" / "r2" selected), which reports 1 to `block`. A task the class has already shows
// its tick set and greyed, "已添加" under it, and takes no tick.
#include <functional>
#include <memory>

#include "uikit/UITableViewCell.h"

class UIButton;
class UILabel;

class KpTaskChooseCell : public UITableViewCell {
 public:
  KpTaskChooseCell(UITableViewCellStyle style, std::string reuseIdentifier);
  OBJECT_CLASS(KpTaskChooseCell)
  // initWithStyle:reuseIdentifier:, which builds the row's views.
  static std::shared_ptr<KpTaskChooseCell> initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);

  std::weak_ptr<UILabel> nameLbl;
  std::weak_ptr<UIButton> btn;
  std::weak_ptr<UILabel> heldLbl;
  std::function<void(int)> block;

  void makeView();
  void click();
  // Marks the row as a task the class has (or not).
  void setHeld(bool held);
  bool isHeld() const { return held_; }

 private:
  bool held_ = false;
};
