#pragma once
// A row of the dictation page: the word's number, its sound button and the field the pupil
// writes the word in (on an underline). The correct-answer label and the mark are built but
// stay hidden: the page shows no verdict.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class UITextField;
class UIView;

class questionCell : public UITableViewCell {
 public:
  OBJECT_CLASS(questionCell)
  questionCell(UITableViewCellStyle style, std::string reuseIdentifier);
  static std::shared_ptr<questionCell> initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);

  std::weak_ptr<UILabel> indexLable;
  std::weak_ptr<UIButton> soundBtn;
  std::weak_ptr<UITextField> answer;
  std::weak_ptr<UIView> line;  // never set
  std::weak_ptr<UILabel> correctLable;
  std::weak_ptr<UIImageView> judge;

  void makeView();
  void setSelected(bool selected, bool animated) override { UITableViewCell::setSelected(selected, animated); }
};
