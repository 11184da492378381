#pragma once
// Makes QR code pictures: the code of a text as a Core Image image, that image drawn as a sharp
// grey picture of a given size, and a picture recoloured so that its dark pixels take a colour
// and the rest turns transparent. Its own screen shows nothing.
#include <memory>
#include <string>

#include "uikit/UIViewController.h"

class CIImage;
class UIImage;

class KpZQrCode : public UIViewController {
 public:
  OBJECT_CLASS(KpZQrCode)

  // The code of the text's UTF-8 bytes, correction level "M"; null when it does not fit.
  static std::shared_ptr<CIImage> createQRForString(const std::string& text);
  // The code scaled without smoothing so that its larger side is `size` pixels (fractions dropped).
  static std::shared_ptr<UIImage> createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, double size);
  // Dark pixels (below 0x99999900 as RGBX words) in the colour (0...255, fractions dropped), the
  // others transparent.
  static std::shared_ptr<UIImage> imageBlackToTransparent(const std::shared_ptr<UIImage>& image, double red, double green,
                                                          double blue);
};
