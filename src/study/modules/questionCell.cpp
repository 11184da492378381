#include "study/modules/questionCell.h"

#include <algorithm>

#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextField.h"

questionCell::questionCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<questionCell> questionCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
  auto cell = create(style, reuseIdentifier);
  cell->makeView();
  return cell;
}

void questionCell::makeView() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  const double cw = width();
  const double ch = height();
  auto content = contentView();

  auto correct = UILabel::create(CGRectMake(3, 3, W, 30));
  // The number and the speaker stand beside the field and end with the row: a row's full height
  // from y 33 would reach into the next row and, on the last row, past the list's end.
  const double below = std::max(0.0, ch - 33);
  auto index = UILabel::create(CGRectMake(3, 33, 30, below));
  index->setTextAlignment(NSTextAlignment::Center);
  auto sound = UIButton::buttonWithType(UIButtonType::Custom);
  sound->setFrame(CGRectMake(33, 33, 30, below));
  auto field = UITextField::create(CGRectMake(63, 33, std::max(0.0, cw - 63 - 10), 33));
  auto underline = UIView::create(CGRectMake(0, field->height() - 5, field->width(), 1));
  underline->setBackgroundColor(UIColor::blackColor());
  field->addSubview(underline);
  auto mark = UIImageView::create(CGRectMake(cw - 80, 33, 30, 30));

  content->addSubview(correct);
  content->addSubview(index);
  content->addSubview(sound);
  content->addSubview(field);
  content->addSubview(mark);
  correctLable = correct;
  indexLable = index;
  soundBtn = sound;
  answer = field;
  judge = mark;
}
