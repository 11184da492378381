/*
 * Registers, once, the builder behind the nib name "KpMemberCell", which makes each member row in
 * code: a 64-high cell as wide as the screen, with a background picture, a round picture and two
 * labels.
 */
#include "MyClass/KpMemberCell.h"

#include "MyClass/KpClassLook.h"
#include "quartz/CALayer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

// A second call returns at once and leaves the first builder in place.
void KpMemberCell::registerNib() {
  if (UINib::hasNib("KpMemberCell")) return;
  UINib::registerNib("KpMemberCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<KpMemberCell>(UITableViewCellStyle::Default, "KpMemberCell");
    cell->setFrame(CGRectMake(0, 0, w, 64));
    cell->back = UIImageView::create(CGRectMake(5, 2, w - 10, 60));
    cell->back->setImage(UIImage::imageNamed("gh13"));
    cell->contentView()->addSubview(cell->back);
    cell->headImg = UIImageView::create(CGRectMake(20, 10, 44, 44));
    // A 22-point radius on a 44-point square, with masking on, draws the picture as a circle.
    cell->headImg->layer()->setCornerRadius(22);
    cell->headImg->layer()->setMasksToBounds(true);
    cell->contentView()->addSubview(cell->headImg);
    cell->nameLbl = KpClassLook::label(CGRectMake(76, 10, w - 96, 22), 16);
    cell->timeLbl = KpClassLook::label(CGRectMake(76, 34, w - 96, 20), 12);
    cell->contentView()->addSubview(cell->nameLbl);
    cell->contentView()->addSubview(cell->timeLbl);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
