/*
 * Registers, once, a builder for nib "KpZChallengeCell" that makes the challenge row in code. The
 * row is the screen's width less 20 and sits on a KpClassLook card with image "gh13". The pupil
 * sits on the left, the other pupil mirrored on the right and the result stamp centred between
 * them, with the book and date lines underneath.
 */
#include "MyClass/KpZChallengeCell.h"

#include "MyClass/KpClassLook.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZChallengeCell::registerNib() {
  if (UINib::hasNib("KpZChallengeCell")) return;
  UINib::registerNib("KpZChallengeCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width - 20;
    auto cell = std::make_shared<KpZChallengeCell>(UITableViewCellStyle::Default, "KpZCHALLENGEID");
    cell->setFrame(CGRectMake(0, 0, w, 100));
    auto content = KpClassLook::card(cell, "gh13");
    // Clips a view to a circle as wide as the view itself; all three pictures pass through it.
    auto round = [](const std::shared_ptr<UIImageView>& v) {
      v->layer()->setCornerRadius(v->width() / 2);
      v->layer()->setMasksToBounds(true);
    };
    cell->myImg = UIImageView::create(CGRectMake(12, 10, 40, 40));
    cell->otherImg = UIImageView::create(CGRectMake(w - 52, 10, 40, 40));
    // The stamp is 44 wide at w/2 − 22, so it is centred.
    cell->resultImg = UIImageView::create(CGRectMake(w / 2 - 22, 8, 44, 44));
    for (const auto& v : {cell->myImg, cell->otherImg, cell->resultImg}) round(v);
    // Each side's labels are w/2 − 84 wide: on the left from 58 to w/2 − 26, on the right from w/2
    // + 26 to w − 58. For example, w = 355 gives 93.5-wide labels from 58 to 151.5 and from 203.5
    // to 297, which leaves 52 points between them for the 44-point stamp.
    cell->myname = KpClassLook::label(CGRectMake(58, 10, w / 2 - 84, 20), 14);
    cell->mysocre = KpClassLook::label(CGRectMake(58, 32, w / 2 - 84, 20), 14);
    cell->otherNmae = KpClassLook::label(CGRectMake(w / 2 + 26, 10, w / 2 - 84, 20), 14);
    cell->othersocer = KpClassLook::label(CGRectMake(w / 2 + 26, 32, w / 2 - 84, 20), 14);
    cell->otherNmae->setTextAlignment(NSTextAlignment::Right);
    cell->othersocer->setTextAlignment(NSTextAlignment::Right);
    // Both score labels share one orange-red colour.
    for (const auto& l : {cell->mysocre, cell->othersocer}) l->setTextColor(UIColor::colorWithRed(0.9, 0.35, 0.1, 1));
    cell->bookName = KpClassLook::label(CGRectMake(12, 58, w - 24, 18), 11);
    cell->dateLabel = KpClassLook::label(CGRectMake(12, 77, w - 24, 16), 11);
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{cell->myImg, cell->otherImg, cell->resultImg, cell->myname, cell->mysocre,
                                                              cell->otherNmae, cell->othersocer, cell->bookName, cell->dateLabel}) {
      content->addSubview(v);
    }
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
