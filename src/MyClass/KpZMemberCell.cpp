/*
 * Builds the classmate row in code and reports a tap on the challenge button as 100 through block.
 * registerNib installs the builder once.
 */
#include "MyClass/KpZMemberCell.h"

#include "MyClass/KpClassLook.h"
#include "quartz/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZMemberCell::challenge() {
  // With no block set, the tap is ignored.
  if (block) block(100);
}

void KpZMemberCell::registerNib() {
  if (UINib::hasNib("KpZMemberCell")) return;
  UINib::registerNib("KpZMemberCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<KpZMemberCell>(UITableViewCellStyle::Default, "MEMBERID");
    cell->setFrame(CGRectMake(0, 0, w, 80));
    auto content = KpClassLook::card(cell, "gh13");
    cell->headimg = UIImageView::create(CGRectMake(16, 14, 52, 52));
    // A radius of 26 is half the 52-point picture, so the picture is clipped to a circle.
    cell->headimg->layer()->setCornerRadius(26);
    cell->headimg->layer()->setMasksToBounds(true);
    // Name and date start at 80 and are w − 190 wide, so they end 10 points before the button at w
    // − 100. For example, on a 375-wide screen the labels run from 80 to 265 and the button from
    // 275 to 355.
    cell->name = KpClassLook::label(CGRectMake(80, 16, w - 190, 24), 16);
    cell->date = KpClassLook::label(CGRectMake(80, 44, w - 190, 20), 11);
    cell->challengeBtn = KpClassLook::button("挑战", CGRectMake(w - 100, 24, 80, 32));
    cell->challengeBtn->addTarget(cell, &KpZMemberCell::challenge, UIControlEventTouchUpInside);
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{cell->headimg, cell->name, cell->date, cell->challengeBtn}) {
      content->addSubview(v);
    }
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
