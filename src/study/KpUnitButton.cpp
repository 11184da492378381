/*
 * Draws a unit tile: a background picture, a centred title, and a square picture loaded from the
 * web.
 */
#include "study/KpUnitButton.h"

#include "net/WebImage.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

void KpUnitButton::drawRect(CGRect rect) {
  UIButton::drawRect(rect);
  setBackgroundImage(UIImage::imageNamed("006"), UIControlStateNormal);
  const CGRect f = frame();
  const CGPoint c = center();
  auto title = UILabel::create(CGRectMake(0, 0, f.size.width, 30));
  title->setText(unitTitle);
  title->setTextAlignment(NSTextAlignment::Center);
  title->setCenter(CGPointMake(c.x, c.y - 80));
  addSubview(title);
  // The picture is square, 40 points narrower than the tile (a 200-wide tile gives 160 by 160),
  // and centred 20 points below the tile's centre, while the title sits 80 above it.
  const double side = f.size.width - 40;
  auto picture = UIImageView::create(CGRectMake(0, 0, side, side));
  picture->setCenter(CGPointMake(c.x, c.y + 20));
  WebImage::setImageWithURL(picture, URL);
  addSubview(picture);
}
