/*
 * Puts a named picture behind a screen's content by adding a CALayer to its view's layer.
 */
#include "classify/UIViewController_BackgroundImage.h"

#include "quartz/CALayer.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

void UIViewController_BackgroundImage::setBackgroundImage(UIViewController& vc, const std::string& imageName) {
  auto view = vc.view();
  auto layer = CALayer::layer();
  // The frame is taken once from the current bounds; a later change of the view's size does not
  // resize this layer.
  layer->setFrame(view->bounds());
  layer->setContentsGravity(kCAGravityResizeAspectFill);
  layer->setContents(UIImage::imageNamed(imageName));
  // The name lets the layer be found again among the view's sublayers.
  layer->name = "backgroundImage";
  view->layer()->addSublayer(layer);
}
