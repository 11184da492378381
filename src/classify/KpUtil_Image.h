#pragma once
// Image helpers of KpUtil.
#include <memory>

#include "quartz/CGGeometry.h"

class UIImage;
class UIColor;

class KpUtil_Image {
 public:
  // A new image of exactly the size, the image stretched into it (scale 1, with alpha); null for
  // a null image.
  static std::shared_ptr<UIImage> reSizeImage(const std::shared_ptr<UIImage>& image, CGSize size);
  // A 1 x 1 image filled with the colour.
  static std::shared_ptr<UIImage> createImageWithColor(const std::shared_ptr<UIColor>& color);
};
