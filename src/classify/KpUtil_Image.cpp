/*
 * Renders images through a temporary drawing context. `reSizeImage` stretches an image into a new
 * context of the target size, and `createImageWithColor` asks UIImage for a one-point swatch.
 */
#include "classify/KpUtil_Image.h"

#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

std::shared_ptr<UIImage> KpUtil_Image::reSizeImage(const std::shared_ptr<UIImage>& image, CGSize size) {
  if (!image) return nullptr;
  // Not opaque, so transparent pixels survive. Scale 1 makes the bitmap's pixel size equal the
  // requested point size.
  UIGraphicsBeginImageContextWithOptions(size, false, 1);
  UIImageDrawInRect(image, CGRectMake(0, 0, size.width, size.height));
  auto out = UIGraphicsGetImageFromCurrentImageContext();
  // The context is closed only after the image is taken from it; ending it first would leave
  // nothing current to read from.
  UIGraphicsEndImageContext();
  return out;
}

std::shared_ptr<UIImage> KpUtil_Image::createImageWithColor(const std::shared_ptr<UIColor>& color) {
  return UIImage::imageWithColor(color, {1, 1});
}
