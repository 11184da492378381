/*
 * Registers a factory that builds the word row in code, as wide as the screen and 80 pt tall, and
 * returns that cell as the nib's only top-level view.
 */
#include "study/modules/KpWordCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpWordCell::registerNib() {
  if (UINib::hasNib("KpWordCell")) return;
  UINib::registerNib("KpWordCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<KpWordCell>(UITableViewCellStyle::Default, "KpWordCell");
    cell->setFrame(CGRectMake(0, 0, w, 80));
    auto name = UILabel::create(CGRectMake(15, 8, w / 2 - 15, 24));
    name->setFont(UIFont::boldSystemFontOfSize(18));
    auto yinBiao = UILabel::create(CGRectMake(w / 2, 8, w / 2 - 60, 24));
    yinBiao->setFont(UIFont::systemFontOfSize(14));
    auto yunJie = UILabel::create(CGRectMake(15, 34, w / 2 - 15, 20));
    yunJie->setFont(UIFont::systemFontOfSize(14));
    auto ciXing = UILabel::create(CGRectMake(15, 56, w - 75, 20));
    ciXing->setFont(UIFont::systemFontOfSize(14));
    auto video = UIButton::buttonWithType(UIButtonType::Custom);
    // The video button is 30 pt square, 15 pt from the right edge and centred in the 80 pt row (25
    // + 15 = 40).
    video->setFrame(CGRectMake(w - 45, 25, 30, 30));
    video->setBackgroundImage(UIImage::imageNamed("videoList"), UIControlStateNormal);
    for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>>{name, yinBiao, yunJie, ciXing, video})
      cell->contentView()->addSubview(v);
    // The cell keeps only weak pointers; the content view holds the labels and the button, and
    // that keeps them alive.
    cell->wordNameLabel = name;
    cell->yinBiaoLabel = yinBiao;
    cell->yunJieLabel = yunJie;
    cell->ciXingLabel = ciXing;
    cell->videoButton = video;
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
