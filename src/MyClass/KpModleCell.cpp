/*
 * Builds, once, the cells of the nib name "KpModleCell" in code: a 280 by 44 row with a radio
 * button and three labels laid out from left to right. A tap on the button reaches seclected,
 * which calls whatever block the cell's owner has set.
 */
#include "MyClass/KpModleCell.h"

#include "MyClass/KpClassLook.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"

// With no block set, a tap does nothing.
void KpModleCell::seclected() {
  if (block) block();
}

void KpModleCell::registerNib() {
  if (UINib::hasNib("KpModleCell")) return;
  UINib::registerNib("KpModleCell", [](const std::shared_ptr<void>&) {
    auto cell = std::make_shared<KpModleCell>(UITableViewCellStyle::Default, "KpModleCell");
    cell->setFrame(CGRectMake(0, 0, 280, 44));
    cell->btn = UIButton::buttonWithType(UIButtonType::Custom);
    cell->btn->setFrame(CGRectMake(6, 10, 23, 23));
    cell->btn->setBackgroundImage(UIImage::imageNamed("r1"), UIControlStateNormal);
    // The button shows "r1" normally and "r2" when selected; setting it selected is left to the
    // cell's owner.
    cell->btn->setBackgroundImage(UIImage::imageNamed("r2"), UIControlStateSelected);
    cell->btn->addTarget(cell, &KpModleCell::seclected, UIControlEventTouchUpInside);
    cell->weekLbl = KpClassLook::label(CGRectMake(34, 12, 56, 20), 14);
    cell->unitLbl = KpClassLook::label(CGRectMake(92, 4, 92, 36), 12);
    cell->unitLbl->setNumberOfLines(2);
    // The task label starts at x 190, is kContentWidth wide and wraps over any number of lines.
    cell->contentLbl = KpClassLook::label(CGRectMake(190, 4, kContentWidth, 36), 14);
    cell->contentLbl->setNumberOfLines(0);
    cell->contentLbl->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{cell->btn, cell->weekLbl, cell->unitLbl, cell->contentLbl}) {
      cell->contentView()->addSubview(v);
    }
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
