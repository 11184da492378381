/*
 * Builds one chooser row in code, sized from the cell's bounds when `makeView` runs, so the caller
 * sets the frame first. The row has a board filling it, a name label that can take any number of
 * lines, a tick button at its right, and a hidden held label under the tick. `nameLbl`, `btn` and
 * `heldLbl` are weak references to views owned by the content view. `setHeld` switches the row
 * between held and normal, and a tick tap calls `block` with 1.
 */
#include "MyClass/KpTaskChooseCell.h"

#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

KpTaskChooseCell::KpTaskChooseCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KpTaskChooseCell> KpTaskChooseCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
  auto cell = std::make_shared<KpTaskChooseCell>(style, reuseIdentifier);
  // A cell built here takes its views from its bounds as they stand at construction.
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
  // The tick starts 4 points after the name. On a 355-wide row the name spans x 13 to 308 and the
  // tick x 312 to 335.
  tick->setFrame(CGRectMake(CGRectGetMaxX(label->frame()) + 4, 0, 23, 23));
  tick->setCenterY(b.size.height / 2);
  tick->setBackgroundImage(UIImage::imageNamed("r1"), UIControlStateNormal);
  tick->setBackgroundImage(UIImage::imageNamed("r2"), UIControlStateSelected);
  // A task the class has: ticked for good.
  tick->setBackgroundImage(UIImage::imageNamed("r2"), UIControlStateSelected | UIControlStateDisabled);
  tick->addTarget(self(), &KpTaskChooseCell::click, UIControlEventTouchUpInside);
  contentView()->addSubview(tick);
  btn = tick;
  // Under the tick and centred on it, in the room the name leaves at the row's right.
  const double room = 2 * (CGRectGetMidX(tick->frame()) - CGRectGetMaxX(label->frame()));
  auto held = UILabel::create(CGRectMake(CGRectGetMaxX(label->frame()), CGRectGetMaxY(tick->frame()) + 2, room, 12));
  held->setText("已添加");
  held->setFont(UIFont::systemFontOfSize(10));
  held->setTextAlignment(NSTextAlignment::Center);
  held->setTextColor(UIColor::grayColor());
  held->setHidden(true);
  contentView()->addSubview(held);
  heldLbl = held;
}

void KpTaskChooseCell::setHeld(bool held) {
  const bool was = held_;
  held_ = held;
  if (auto tick = btn.lock()) {
    // `selected` changes only when the row is held now or was before. Leaving the held state
    // clears the tick, while a normal row keeps its ticks across repeated calls.
    if (held || was) tick->setSelected(held);
    tick->setEnabled(!held);
    // A held tick is dimmed and disabled; it keeps the selected image set for that state.
    tick->setAlpha(held ? 0.5 : 1.0);
  }
  if (auto label = heldLbl.lock()) label->setHidden(!held);
  if (auto name = nameLbl.lock()) name->setTextColor(held ? UIColor::grayColor() : UIColor::blackColor());
}

void KpTaskChooseCell::click() {
  if (block) block(1);
}
