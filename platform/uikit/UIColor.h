#pragma once
// A colour with components in 0...1, or a pattern of a tiled image.
#include <memory>
#include <string>

#include "paint/PaintValues.h"

class UIImage;

class UIColor {
 public:
  UIColor(double r, double g, double b, double a) : red_(r), green_(g), blue_(b), alpha_(a) {}

  static std::shared_ptr<UIColor> colorWithRed(double r, double g, double b, double a);
  static std::shared_ptr<UIColor> colorWithWhite(double white, double a);
  // Tiled image; draws as the image repeated from the view's origin.
  static std::shared_ptr<UIColor> colorWithPatternImage(std::shared_ptr<UIImage> image);
  // The painter's colour as a view colour (its components; a pattern is not carried over).
  static std::shared_ptr<UIColor> colorWithPaint(const PaintColor& paint);

  static std::shared_ptr<UIColor> clearColor();
  static std::shared_ptr<UIColor> blackColor();
  static std::shared_ptr<UIColor> whiteColor();
  static std::shared_ptr<UIColor> grayColor();
  static std::shared_ptr<UIColor> lightGrayColor();
  static std::shared_ptr<UIColor> darkGrayColor();
  static std::shared_ptr<UIColor> redColor();
  static std::shared_ptr<UIColor> greenColor();
  static std::shared_ptr<UIColor> blueColor();
  static std::shared_ptr<UIColor> yellowColor();
  static std::shared_ptr<UIColor> orangeColor();
  static std::shared_ptr<UIColor> brownColor();
  static std::shared_ptr<UIColor> purpleColor();
  static std::shared_ptr<UIColor> cyanColor();
  static std::shared_ptr<UIColor> magentaColor();
  // The platform's default tint (a blue).
  static std::shared_ptr<UIColor> systemBlueColor();

  std::shared_ptr<UIColor> colorWithAlphaComponent(double a) const;

  double red() const { return red_; }
  double green() const { return green_; }
  double blue() const { return blue_; }
  double alpha() const { return alpha_; }
  const std::shared_ptr<UIImage>& patternImage() const { return pattern_; }
  bool isClear() const { return !pattern_ && alpha_ <= 0; }
  bool isEqual(const UIColor& other) const;
  // What the painter draws it with.
  PaintColor paintColor() const;
  // "rgba(83,136,2,1)" style, for dumps.
  std::string describe() const;

 private:
  double red_, green_, blue_, alpha_;
  std::shared_ptr<UIImage> pattern_;
};
