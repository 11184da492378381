/*
 * Registers the nib "KpZImproveCell" as a builder for a 55-point row as wide as the screen minus
 * 40. The row holds a text label on the left and two 60x30 white-titled buttons, "错题" and "视频", at
 * the right.
 */
#include "training/KpZImproveCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZImproveCell::registerNib() {
  // A second call returns here and keeps the first builder.
  if (UINib::hasNib("KpZImproveCell")) return;
  UINib::registerNib("KpZImproveCell", [](const std::shared_ptr<void>&) {
    // The width is read each time a cell is built. On a 375-point screen w is 335: the label spans
    // x 10 to 195, "错题" spans 205 to 265 and "视频" spans 270 to 330.
    const double w = UIScreen::mainScreen().bounds().size.width - 40;
    auto cell = std::make_shared<KpZImproveCell>(UITableViewCellStyle::Default, "KpZImproveCell");
    cell->setFrame(CGRectMake(0, 0, w, 55));
    cell->contentLabel = UILabel::create(CGRectMake(10, 12, w - 150, 30));
    cell->contentLabel->setFont(UIFont::systemFontOfSize(15));
    cell->rightButton = UIButton::buttonWithType(UIButtonType::Custom);
    cell->rightButton->setFrame(CGRectMake(w - 130, 12, 60, 30));
    cell->rightButton->setTitle("错题", UIControlStateNormal);
    cell->rightButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    cell->rightButton->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateNormal);
    cell->playButton = UIButton::buttonWithType(UIButtonType::Custom);
    cell->playButton->setFrame(CGRectMake(w - 65, 12, 60, 30));
    cell->playButton->setTitle("视频", UIControlStateNormal);
    cell->playButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    // A plain pill under the title: "view_video" carries a caption of its own.
    cell->playButton->setBackgroundImage(UIImage::imageNamed("onebtn"), UIControlStateNormal);
    cell->contentView()->addSubview(cell->contentLabel);
    cell->contentView()->addSubview(cell->rightButton);
    cell->contentView()->addSubview(cell->playButton);
    // The builder ignores its argument and returns the cell as the nib's only view.
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
