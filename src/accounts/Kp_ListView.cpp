/*
 * Builds a rounded table with a clear background that acts as its own data source and delegate.
 * The list shows centred on the last window above a translucent black cover. initwithListArray
 * copies the items and the block. show adds the cover and then the list, and animatedIn links the
 * table to itself and reloads it. Choosing a row or tapping the cover leads to animatedOut, which
 * removes both views.
 */
#include "accounts/Kp_ListView.h"

#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

std::shared_ptr<Kp_ListView> Kp_ListView::initwithListArray(const Value& listArray, SelectBlock block) {
  auto list = std::make_shared<Kp_ListView>();
  // Items are copied out of the Value so rows can index a plain vector. Anything other than an
  // array leaves the vector empty, and the table then has no rows.
  if (listArray.is_array()) list->_listArray.assign(listArray.begin(), listArray.end());
  list->_block = std::move(block);
  list->layer()->setCornerRadius(15);
  list->setClipsToBounds(true);
  list->setBackgroundColor(UIColor::clearColor());
  return list;
}

void Kp_ListView::show() {
  // The background image is stretched from its centre point, so its edges keep their size whatever
  // size the list has. A missing image leaves the clear background.
  if (auto image = UIImage::imageNamed("16")) {
    setBackgroundView(UIImageView::withImage(image->stretchableImageWithLeftCapWidth(
        static_cast<int>(image->size().width / 2), static_cast<int>(image->size().height / 2))));
  }
  auto window = UIApplication::sharedApplication().lastWindow();
  // With no window nothing is added, and the list never appears.
  if (!window) return;
  window->windowLevel = UIWindowLevelNormal;
  const CGRect screen = UIScreen::mainScreen().bounds();
  _cover = UIButton::buttonWithType(UIButtonType::Custom);
  _cover->setFrame(screen);
  _cover->setBackgroundColor(UIColor::blackColor());
  _cover->setAlpha(0.4);
  // The cover spans the whole screen, so a tap anywhere outside the list closes it without a
  // choice.
  _cover->addTarget(self(), &Kp_ListView::animatedOut, UIControlEventTouchUpInside);
  window->addSubview(_cover);
  // The list is added after the cover, so it sits above it.
  window->addSubview(self());
  setCenter(CGPointMake(screen.size.width / 2, screen.size.height / 2));
  animatedIn();
}

void Kp_ListView::animatedIn() {
  // The list starts invisible at 1.3 times its size, then shrinks to normal size while fading in
  // over 0.35 seconds.
  setTransform(CGAffineTransformMakeScale(1.3, 1.3));
  setAlpha(0);
  auto self = this->self();
  std::weak_ptr<Kp_ListView> weak = self;
  // The animation block holds only a weak reference, so it does not keep a closed list alive.
  UIView::animateWithDuration(0.35, [weak] {
    if (auto s = weak.lock()) {
      s->setAlpha(1);
      s->setTransform(CGAffineTransformMakeScale(1, 1));
    }
  });
  // Data source and delegate are set here rather than at creation, so rows load only once the list
  // is shown.
  setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  reloadData();
}

void Kp_ListView::dismiss() { animatedOut(); }

void Kp_ListView::animatedOut() {
  auto self = this->self();
  // This block holds a strong reference, which keeps the list alive until it has removed itself
  // and the cover.
  UIView::animateWithDuration(0.35, [self] {
    self->removeFromSuperview();
    if (self->_cover) self->_cover->removeFromSuperview();
    self->_cover.reset();
  });
}

long Kp_ListView::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(_listArray.size());
}

std::shared_ptr<UITableViewCell> Kp_ListView::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                             const NSIndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("CELL");
  if (!cell) cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "CELL");
  const auto row = static_cast<std::size_t>(indexPath.row());
  // Each row shows the item's "Name" text. A row index past the end gets an empty label.
  cell->textLabel()->setText(row < _listArray.size() ? stringValue(valueFor(_listArray[row], "Name")) : "");
  cell->setBackgroundColor(UIColor::clearColor());
  return cell;
}

void Kp_ListView::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row());
  // A list made without a block closes without telling anyone.
  if (row < _listArray.size() && _block) _block(_listArray[row]);
  dismiss();
}
