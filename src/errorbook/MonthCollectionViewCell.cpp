/*
 * Registers a builder for the month nib, once per name. Each load makes a new 60 by 30 cell with
 * reuse identifier "monthcell" and ignores the owner. The picture lies under the label at the same
 * frame, with a normal and a highlighted image, so setHighlighted switches the picture.
 */
#include "errorbook/MonthCollectionViewCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIStoryboard.h"

void MonthCollectionViewCell::registerNib() {
  if (UINib::hasNib("MonthCollectionViewCell")) return;
  UINib::registerNib("MonthCollectionViewCell", [](const std::shared_ptr<void>&) {
    auto cell = std::make_shared<MonthCollectionViewCell>(CGRectMake(0, 0, 60, 30));
    cell->setReuseIdentifier("monthcell");
    cell->bgimg = UIImageView::withImage(UIImage::imageNamed("month_bg"));
    cell->bgimg->setHighlightedImage(UIImage::imageNamed("month_bg_on"));
    cell->bgimg->setFrame(CGRectMake(0, 0, 60, 30));
    cell->monthname = UILabel::create(CGRectMake(0, 0, 60, 30));
    cell->monthname->setFont(UIFont::systemFontOfSize(12));
    cell->monthname->setTextAlignment(NSTextAlignment::Center);
    cell->contentView()->addSubview(cell->bgimg);
    cell->contentView()->addSubview(cell->monthname);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
