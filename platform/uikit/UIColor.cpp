/*
 * Builds shared UIColor values from components, a grey level, an image pattern or a painter
 * colour, and turns them back into painter colours, equality checks and text. Every factory goes
 * through the component constructor, and the named colours are fixed component sets built by
 * colorWithWhite or colorWithRed. A pattern colour keeps opaque black components beside its image,
 * so paintColor, isEqual and describe each take the pattern into account as well as, or instead
 * of, the components.
 */
#include "uikit/UIColor.h"

#include <cmath>
#include <cstdio>

#include "uikit/UIImage.h"

std::shared_ptr<UIColor> UIColor::colorWithRed(double r, double g, double b, double a) {
  return std::make_shared<UIColor>(r, g, b, a);
}
std::shared_ptr<UIColor> UIColor::colorWithWhite(double w, double a) { return std::make_shared<UIColor>(w, w, w, a); }

std::shared_ptr<UIColor> UIColor::colorWithPatternImage(std::shared_ptr<UIImage> image) {
  // The components are opaque black while the image carries the look; isClear is false for this
  // colour because a pattern is set.
  auto c = std::make_shared<UIColor>(0, 0, 0, 1);
  c->pattern_ = std::move(image);
  return c;
}

// Alpha 0 with no pattern makes isClear true for this colour.
std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }
std::shared_ptr<UIColor> UIColor::colorWithPaint(const PaintColor& paint) {
  return colorWithRed(paint.red, paint.green, paint.blue, paint.alpha);
}

PaintColor UIColor::paintColor() const {
  // The components pass through unchanged, and a pattern is attached on top, so the painter gets
  // both.
  PaintColor paint = PaintColor::rgba(red_, green_, blue_, alpha_);
  if (pattern_) paint.pattern = PaintImage(pattern_);
  return paint;
}

std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite(0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite(1, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
std::shared_ptr<UIColor> UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
std::shared_ptr<UIColor> UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
std::shared_ptr<UIColor> UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
// 122/255 is about 0.478, so describe prints this colour as rgba(0,122,255,1).
std::shared_ptr<UIColor> UIColor::systemBlueColor() { return colorWithRed(0, 122 / 255.0, 1, 1); }

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(double a) const {
  auto c = std::make_shared<UIColor>(red_, green_, blue_, a);
  // The copy shares the same image pointer, so isEqual still sees the same pattern when the alphas
  // match.
  c->pattern_ = pattern_;
  return c;
}

bool UIColor::isEqual(const UIColor& o) const {
  // Components count as equal within 1e-9, so 0.1+0.2 matches 0.3. Patterns must be the same image
  // object, compared by pointer, not merely equal images.
  auto near = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
  return pattern_ == o.pattern_ && near(red_, o.red_) && near(green_, o.green_) && near(blue_, o.blue_) &&
         near(alpha_, o.alpha_);
}

std::string UIColor::describe() const {
  if (pattern_) return "pattern(" + pattern_->name() + ")";
  char buf[96];
  // Each component is scaled to 0...255 and rounded half away from zero, so green 0.5 gives
  // lround(127.5) = 128. Alpha stays a fraction printed with %g, for example 0.5.
  std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%g)", static_cast<int>(std::lround(red_ * 255)),
                static_cast<int>(std::lround(green_ * 255)), static_cast<int>(std::lround(blue_ * 255)), alpha_);
  return buf;
}
