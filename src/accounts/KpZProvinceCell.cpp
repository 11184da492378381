/*
 * Registers, once, a code-built nib for the province row: a 44-high cell 60 points narrower than
 * the screen, matching the picker's panel. The name label sits on the left, and a 20-point mark
 * starts as "round0" and ends 20 points from the right edge.
 */
#include "accounts/KpZProvinceCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZProvinceCell::registerNib() {
  if (UINib::hasNib("KpZProvinceCell")) return;
  UINib::registerNib("KpZProvinceCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width - 60;
    auto cell = std::make_shared<KpZProvinceCell>(UITableViewCellStyle::Default, "cell");
    cell->setFrame(CGRectMake(0, 0, w, 44));
    cell->nameLabel = UILabel::create(CGRectMake(15, 7, w - 60, 30));
    cell->nameLabel->setFont(UIFont::systemFontOfSize(15));
    cell->roundImageView = UIImageView::create(CGRectMake(w - 40, 12, 20, 20));
    cell->roundImageView->setImage(UIImage::imageNamed("round0"));
    cell->contentView()->addSubview(cell->nameLabel);
    cell->contentView()->addSubview(cell->roundImageView);
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
