#include "MyClass/KpTaskChooseCell.h"

#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

KpTaskChooseCell::KpTaskChooseCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KpTaskChooseCell> KpTaskChooseCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
  auto cell = std::make_shared<KpTaskChooseCell>(style, reuseIdentifier);
  cell->makeView();
  return cell;
}

void KpTaskChooseCell::makeView() {
  const CGRect b = bounds();
  auto board = UIImageView::create(b);
  board->setImage(UIImage::imageNamed("board_04"));
  board->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
  contentView()->addSubview(board);
  auto label = UILabel::create(CGRectMake(13, 8, b.size.width - 60, b.size.height - 13));
  label->setNumberOfLines(0);
  contentView()->addSubview(label);
  nameLbl = label;
  auto tick = UIButton::buttonWithType(UIButtonType::Custom);
  tick->setFrame(CGRectMake(CGRectGetMaxX(label->frame()) + 4, 0, 23, 23));
  tick->setCenterY(b.size.height / 2);
  tick->setBackgroundImage(UIImage::imageNamed("r1"), UIControlStateNormal);
  tick->setBackgroundImage(UIImage::imageNamed("r2"), UIControlStateSelected);
  tick->addTarget(self(), &KpTaskChooseCell::click, UIControlEventTouchUpInside);
  contentView()->addSubview(tick);
  btn = tick;
}

void KpTaskChooseCell::click() {
  if (block) block(1);
}
