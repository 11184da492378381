/*
 * Registers, once, a builder for the "KpellOne" nib: a cell as wide as the screen and three
 * quarters of its height, whose full-size content area is kept in `MyView`.
 */
#include "study/KpellOne.h"

#include "uikit/UIColor.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpellOne::registerNib() {
  if (UINib::hasNib("KpellOne")) return;
  UINib::registerNib("KpellOne", [](const std::shared_ptr<void>&) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGRect frame = CGRectMake(0, 0, screen.size.width, screen.size.height * 0.75);
    auto cell = std::make_shared<KpellOne>(frame);
    auto area = UIView::create(CGRectMake(0, 0, frame.size.width, frame.size.height));
    cell->contentView()->addSubview(area);
    // `MyView` is only a weak pointer; the content view is what keeps the area alive.
    cell->MyView = area;
    cell->awakeFromNib();
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
