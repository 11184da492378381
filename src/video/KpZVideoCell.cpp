/*
 * Registers the nib "KpZVideoCell", whose builder makes the cell in code rather than from a file:
 * a translucent rounded card, a play icon, a bold name label, the example label and five numbered
 * buttons, all in the content view. The cell keeps only weak outlets to these views, so the
 * content view is what owns them. A name that is already registered is left alone, so later calls
 * keep the first builder.
 */
#include "video/KpZVideoCell.h"

#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "quartz/CALayer.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZVideoCell::registerNib() {
  if (UINib::hasNib("KpZVideoCell")) return;
  UINib::registerNib("KpZVideoCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<KpZVideoCell>(UITableViewCellStyle::Default, "cell");
    cell->setFrame(CGRectMake(0, 0, w, 100));
    auto content = cell->contentView();

    auto card = UIView::create(CGRectMake(10, 5, w - 20, 90));
    card->setBackgroundColor(UIColor::colorWithWhite(1, 0.85));
    card->layer()->setCornerRadius(8);
    // Added first and with touches off, so the card lies under the other views and a tap on it
    // reaches the cell.
    card->setUserInteractionEnabled(false);
    content->addSubview(card);

    auto icon = UIImageView::create(CGRectMake(20, 14, 28, 28));
    icon->setImage(UIImage::imageNamed("player-playbutton"));
    content->addSubview(icon);

    auto name = UILabel::create(CGRectMake(56, 12, w - 76, 32));
    name->setFont(UIFont::boldSystemFontOfSize(16));
    name->setTextColor(UIColor::darkGrayColor());
    content->addSubview(name);
    cell->nameLabel = name;

    auto example = UILabel::create(CGRectMake(20, 58, 50, 24));
    example->setFont(UIFont::systemFontOfSize(14));
    example->setTextColor(UIColor::grayColor());
    example->setText(kExampleText);
    content->addSubview(example);
    cell->exampleLbl = example;

    std::weak_ptr<UIButton>* outlets[] = {&cell->oneButton, &cell->twoButton, &cell->threeButton, &cell->fourButton,
                                          &cell->fiveButton};
    for (int i = 0; i < 5; ++i) {
      auto b = UIButton::buttonWithType(UIButtonType::Custom);
      // Buttons step 44 points from x 72, so the fifth starts at 72 + 4 * 44 = 248 and ends at
      // 284.
      b->setFrame(CGRectMake(72 + i * 44, 52, 36, 36));
      b->setBackgroundImage(UIImage::imageNamed("videoButton2"), UIControlStateNormal);
      b->setTitle(std::to_string(i + 1), UIControlStateNormal);
      b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
      // The list controller finds these buttons by tag through viewWithTag, not through the
      // outlets.
      b->setTag(11 + i);
      b->setAlpha(0);
      content->addSubview(b);
      *outlets[i] = b;
    }
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
