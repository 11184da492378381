/*
 * Registers the nib "KnowVideo" as a builder that makes a 40x60 cell: a 40x40 picture button above
 * a 20-point label reading "视频".
 */
#include "training/KnowVideo.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIStoryboard.h"

void KnowVideo::registerNib() {
  // A second call returns here, so the first builder registered stays in place.
  if (UINib::hasNib("KnowVideo")) return;
  UINib::registerNib("KnowVideo", [](const std::shared_ptr<void>&) {
    auto cell = std::make_shared<KnowVideo>(CGRectMake(0, 0, 40, 60));
    cell->Btn = UIButton::buttonWithType(UIButtonType::Custom);
    cell->Btn->setFrame(CGRectMake(0, 0, 40, 40));
    cell->Btn->setBackgroundImage(UIImage::imageNamed("videoButton2"), UIControlStateNormal);
    cell->Btn->setUserInteractionEnabled(false);
    cell->LB = UILabel::create(CGRectMake(0, 40, 40, 20));
    cell->LB->setText("视频");
    cell->LB->setFont(UIFont::systemFontOfSize(12));
    cell->LB->setTextAlignment(NSTextAlignment::Center);
    cell->contentView()->addSubview(cell->Btn);
    cell->contentView()->addSubview(cell->LB);
    // The builder ignores its argument and returns the cell as the nib's only view.
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
