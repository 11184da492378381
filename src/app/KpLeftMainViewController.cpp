/*
 * Shows a one-section table with one fixed row in the lower two thirds of the screen, with the
 * controller as both its delegate and its data source.
 */
#include "app/KpLeftMainViewController.h"

#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"

void KpLeftMainViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto v = view();
  // This view is given no image; it only becomes the table's background.
  auto picture = UIImageView::create(v->bounds());
  const CGRect screen = UIScreen::mainScreen().bounds();
  const double w = screen.size.width, h = screen.size.height;
  // On a 375x667 screen the table starts at y ≈ 222.3 and is ≈ 444.7 high.
  tableView = UITableView::create(CGRectMake(0, h / 3, w, 2 * h / 3), UITableViewStyle::Grouped);
  auto self = this->self();
  tableView->setDelegate(self);
  tableView->setDataSource(self);
  // The alpha of 0.3 fades the whole table, its background and rows included.
  tableView->setAlpha(0.3);
  tableView->setBackgroundView(picture);
  v->addSubview(tableView);
}

long KpLeftMainViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) { return 1; }

std::shared_ptr<UITableViewCell> KpLeftMainViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath&) {
  auto cell = table->dequeueReusableCellWithIdentifier("cell");
  // A new cell is made only when no "cell" is free for reuse.
  if (!cell) cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
  cell->textLabel()->setText("123");
  return cell;
}
