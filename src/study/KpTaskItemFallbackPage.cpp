/*
 * Builds the page shown for an item whose module code has no registered page: the item's name,
 * bold and centred on a clear background so the player's own background shows through.
 */
#include "study/KpTaskItemFallbackPage.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

void KpTaskItemFallbackPage::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGRect screen = UIScreen::mainScreen().bounds();
  auto v = view();
  v->setBackgroundColor(UIColor::clearColor());
  // A 120-point-high label centred on the screen's middle with 20 points of margin each side; on a
  // 320 by 568 screen it sits at (20, 224), 280 by 120.
  auto label = UILabel::create(CGRectMake(20, screen.size.height / 2 - 60, screen.size.width - 40, 120));
  label->setNumberOfLines(0);
  label->setTextAlignment(NSTextAlignment::Center);
  label->setFont(UIFont::boldSystemFontOfSize(20));
  label->setText(name_);
  v->addSubview(label);
}
