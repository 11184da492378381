/*
 * Registers the knowledge-module row as the nib "KpZKnowCell", but only on the first call. Its
 * factory builds the cell in code and puts the icon and label into the cell's weak outlets. The
 * list loads this nib whenever it cannot dequeue a row.
 */
#include "study/KpZKnowCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZKnowCell::registerNib() {
  if (UINib::hasNib("KpZKnowCell")) return;
  UINib::registerNib("KpZKnowCell", [](const std::shared_ptr<void>&) {
    // The cell is 20 points narrower than the screen, the same width as the module list's table,
    // which is inset 10 points on each side.
    const double w = UIScreen::mainScreen().bounds().size.width - 20;
    auto cell = std::make_shared<KpZKnowCell>(UITableViewCellStyle::Default, "KpZKnowCell");
    cell->setFrame(CGRectMake(0, 0, w, 55));
    auto icon = UIImageView::create(CGRectMake(16, 8, 40, 40));
    auto label = UILabel::create(CGRectMake(72, 12, w - 90, 30));
    label->setFont(UIFont::systemFontOfSize(17));
    cell->contentView()->addSubview(icon);
    cell->contentView()->addSubview(label);
    // The outlets are weak, so the icon and label live on as subviews of the content view.
    cell->picImg = icon;
    cell->modleLbl = label;
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
