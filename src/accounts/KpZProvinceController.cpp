/*
 * A province picker laid over another screen. Its clear root holds a half-transparent black layer
 * that hides the picker when tapped, a framed panel image, and a table on top of the panel. The
 * caller fills provinceArray before the table asks for rows, and each row comes from the
 * KpZProvinceCell nib registered in viewDidLoad. Choosing a row marks it, writes its name onto
 * `button` and hides the view.
 */
#include "accounts/KpZProvinceController.h"

#include "accounts/KpZProvinceCell.h"
#include "accounts/Kp_Button.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"

void KpZProvinceController::viewDidLoad() {
  UIViewController::viewDidLoad();
  KpZProvinceCell::registerNib();
  auto v = view();
  auto self = this->self();
  v->setBackgroundColor(UIColor::clearColor());
  auto dim = UIView::create(v->bounds());
  dim->setBackgroundColor(UIColor::blackColor());
  dim->setAlpha(0.5);
  dim->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &KpZProvinceController::viewClick));
  v->addSubview(dim);

  const CGRect screen = UIScreen::mainScreen().bounds();
  // Inset 30 from each side and 100 from top and bottom: on a 375 x 667 screen the panel is 315 x
  // 467 at (30, 100). The frame image and the table share it.
  const CGRect panel = CGRectMake(30, 100, screen.size.width - 60, screen.size.height - 200);
  auto frameView = UIImageView::create(panel);
  frameView->setImage(UIImage::imageNamed("kuang"));
  v->addSubview(frameView);
  _tableView = UITableView::create(panel, UITableViewStyle::Plain);
  _tableView->setBackgroundColor(UIColor::clearColor());
  _tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  _tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  v->addSubview(_tableView);
}

long KpZProvinceController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(provinceArray.size());
}

std::shared_ptr<UITableViewCell> KpZProvinceController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  // Reuses a row when the table has one, otherwise loads one from the nib. If both fail it returns
  // a plain cell that shows no name.
  auto cell = std::dynamic_pointer_cast<KpZProvinceCell>(tableView->dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZProvinceCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZProvinceCell>(views.front());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
  const auto row = static_cast<std::size_t>(indexPath.row());
  // A row past the end of provinceArray shows an empty name instead of reading out of range.
  cell->nameLabel->setText(row < provinceArray.size() ? provinceArray[row].name : "");
  cell->setBackgroundColor(UIColor::clearColor());
  return cell;
}

void KpZProvinceController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                             const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<KpZProvinceCell>(tableView->cellForRowAtIndexPath(indexPath));
  // Only the visible tapped row gets the "round1" mark. Other rows keep whatever mark they have.
  if (cell) cell->roundImageView->setImage(UIImage::imageNamed("round1"));
  if (button) {
    // With no visible cell, the button's normal title is cleared.
    button->setTitle(cell ? cell->nameLabel->text() : std::string(), UIControlStateNormal);
    button->setTitle("");
  }
  viewClick();
}

// Only hides the view: it stays in its superview, and its table and rows are kept.
void KpZProvinceController::viewClick() { view()->setHidden(true); }
