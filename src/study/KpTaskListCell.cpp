/*
 * Registers the nib "KpTaskListCell" through a builder that lays out a week-task row in code. The
 * row has an icon, a number, a wrapping name and five hidden stars, sized from the screen width.
 */
#include "study/KpTaskListCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpTaskListCell::registerNib() {
  // Registering only once keeps an earlier builder from being replaced on later calls.
  if (UINib::hasNib("KpTaskListCell")) return;
  // The builder ignores its argument and returns the one cell.
  UINib::registerNib("KpTaskListCell", [](const std::shared_ptr<void>&) {
    // As wide as the list's table: the screen less the container's and the table's margins.
    const double w = UIScreen::mainScreen().bounds().size.width - 60;
    auto cell = std::make_shared<KpTaskListCell>(UITableViewCellStyle::Default, "cell");
    cell->setFrame(CGRectMake(0, 0, w, 40));
    auto content = cell->contentView();
    auto icon = UIImageView::create(CGRectMake(4, 8, 24, 24));
    icon->setImage(UIImage::imageNamed("task_icon"));
    auto num = UILabel::create(CGRectMake(30, 10, 24, 20));
    // From 100 on a number takes a smaller font rather than losing its end.
    num->adjustsFontSizeToFitWidth = true;
    num->minimumScaleFactor = 0.5;
    // The name runs from x 56 to w - 74, and the stars fill w - 72 to w - 2 at 14 points each.
    // With w = 260 the name ends at 186 and the stars span 188 to 258.
    auto name = UILabel::create(CGRectMake(56, 0, w - 130, 40));
    name->setFont(UIFont::systemFontOfSize(12));
    name->setNumberOfLines(0);
    name->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    content->addSubview(icon);
    content->addSubview(num);
    content->addSubview(name);
    for (int k = 0; k < kStars; ++k) {
      auto star = UIImageView::create(CGRectMake(w - 72 + 14 * k, 13, 14, 14));
      star->setImage(UIImage::imageNamed("star_n"));
      star->setHighlightedImage(UIImage::imageNamed("star_s"));
      star->setAlpha(0);
      star->setTag(kFirstStarTag + k);
      content->addSubview(star);
    }
    cell->taskImage = icon;
    cell->numLable = num;
    cell->taskInfoLabel = name;
    // Called last, so the cell's outlets are already set when it runs.
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
