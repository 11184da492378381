/*
 * Lays a full-size, touch-enabled "jiaocaiBack" picture over the base screen's view.
 */
#include "study/Kp_baseViewController.h"

#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"

void Kp_baseViewController::viewDidLoad() {
  auto background = UIImageView::create(view()->bounds());
  background->setImage(UIImage::imageNamed("jiaocaiBack"));
  background->setUserInteractionEnabled(true);
  view()->addSubview(background);
}
