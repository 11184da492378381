/*
 * Builds the feedback form's category row in code under its nib name and keeps the check box in
 * step with taps. The registered builder lays out the box and caption, then calls awakeFromNib.
 * That call shows the unticked picture and hooks the tap. Each tap then flips sta through setSta
 * and reports the row and its new state to the delegate while it is still alive.
 */
#include "accounts/SelectSuggestTableViewCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"

void SelectSuggestTableViewCell::registerNib() {
  // Registers only once; later calls return at once, so the builder already stored stays in use.
  if (UINib::hasNib("SelectSuggestTableViewCell")) return;
  UINib::registerNib("SelectSuggestTableViewCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<SelectSuggestTableViewCell>(UITableViewCellStyle::Default, "");
    cell->setFrame(CGRectMake(0, 0, w, 45));
    cell->state = UIImageView::create(CGRectMake(20, 10, 25, 25));
    cell->name = UILabel::create(CGRectMake(60, 7, w - 80, 30));
    cell->name->setFont(UIFont::systemFontOfSize(15));
    cell->contentView()->addSubview(cell->state);
    cell->contentView()->addSubview(cell->name);
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}

void SelectSuggestTableViewCell::awakeFromNib() {
  setSta(0);
  state->setUserInteractionEnabled(true);
  state->accessibilityLabel = "勾选";
  state->addGestureRecognizer(
      UITapGestureRecognizer::initWithTarget(self(), &SelectSuggestTableViewCell::clickCategory));
}

void SelectSuggestTableViewCell::setSta(long value) {
  sta = value;
  state->setImage(UIImage::imageNamed(sta == 1 ? "cb_green_on" : "cb_green_off"));
}

void SelectSuggestTableViewCell::clickCategory() {
  // The state is flipped before the report, so the delegate reads the new value: 0 becomes 1, and
  // 1 (or any other non-zero value) becomes 0.
  setSta(sta == 0 ? 1 : 0);
  if (auto d = delegate.lock()) d->didChangeCategory(row, sta);
}
