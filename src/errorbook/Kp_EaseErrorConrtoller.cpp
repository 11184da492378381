/*
 * Shows one picture over a white view, framed to the view's bounds as they are at load time, plus
 * a back button; goBack pops animated through the navigation controller and does nothing when
 * there is none.
 */
#include "errorbook/Kp_EaseErrorConrtoller.h"

#include "errorbook/KpErrorBookScreens.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

void Kp_EaseErrorConrtoller::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
  auto picture = UIImageView::withImage(UIImage::imageNamed("6.3我的易错知识点-详情.jpg"));
  picture->setFrame(view()->bounds());
  view()->addSubview(picture);
  KpErrorBookScreens::setBackButton(self(), 32);
}

void Kp_EaseErrorConrtoller::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
