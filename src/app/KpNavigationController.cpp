/*
 * Styles its own navigation bar once its view loads, and offers a helper that redraws an image at
 * a given size.
 */
#include "app/KpNavigationController.h"

#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationBar.h"

void KpNavigationController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  auto bar = navigationBar();
  // An empty shadow image removes the line under the bar.
  bar->shadowImage = UIImage::emptyImage();
  bar->setBackgroundImage(UIImage::imageNamed("newt2"), UIBarMetrics::Default);
  NSTextAttributes attributes;
  attributes.foregroundColor = UIColor::whiteColor();
  bar->titleTextAttributes = attributes;
  bar->setNeedsLayout();
}

std::shared_ptr<UIImage> KpNavigationController::scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  // The image is drawn to fill the whole rectangle, so its aspect ratio is not kept: a 100x50
  // image scaled to 30x30 is squeezed.
  UIGraphicsBeginImageContext(size);
  UIImageDrawInRect(image, CGRectMake(0, 0, size.width, size.height));
  auto out = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return out;
}
