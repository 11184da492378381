#pragma once
// A Core Image image as the QR maker needs it: a grey bitmap with one pixel per code module
// (the quiet zone included) and an integral extent starting at the origin. Only the QR code
// filter makes one; nothing here renders or filters further.
#include <memory>

#include "capture/PixelImage.h"
#include "quartz/CGGeometry.h"

class CIImage {
 public:
  explicit CIImage(PixelImage bitmap) : bitmap_(std::move(bitmap)) {}
  static std::shared_ptr<CIImage> imageWithBitmap(PixelImage bitmap) { return std::make_shared<CIImage>(std::move(bitmap)); }

  CGRect extent() const { return CGRectMake(0, 0, bitmap_.width(), bitmap_.height()); }
  // Grey levels, 0 for a dark module and 255 for a light one.
  const PixelImage& bitmap() const { return bitmap_; }

 private:
  PixelImage bitmap_;
};
