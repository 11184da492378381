/*
 * A slider holds a value clamped to its minimum and maximum, and both setters keep the minimum at
 * or below the maximum. Track and thumb rectangles come from the bounds and the current state's
 * images. Drawing and touch tracking share that geometry: a touch's x maps back to a value through
 * the same thumb width that placing the thumb uses. Images chosen by state fall back to those set
 * for Normal.
 */
#include "uikit/UISlider.h"

#include <cairo.h>

#include <algorithm>

#include "paint/CairoPaint.h"
#include "paint/StylePainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

UISlider::UISlider() : UISlider(CGRectZero) {}
UISlider::UISlider(CGRect frame) : UIControl(frame) {}

void UISlider::setValue(float v, bool animated) {
  (void)animated;
  // The upper bound is at least min_, which meets std::clamp's rule that the low bound may not
  // exceed the high one.
  value_ = std::clamp(v, min_, std::max(min_, max_));
  setNeedsDisplay();
}

void UISlider::setMinimumValue(float v) {
  min_ = v;
  if (max_ < min_) max_ = min_;
  setValue(value_);
}

void UISlider::setMaximumValue(float v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

// A missing or null image for the state falls back to the Normal entry, which may itself be null.
std::shared_ptr<UIImage> UISlider::pick(const std::map<UIControlState, std::shared_ptr<UIImage>>& m, UIControlState s) {
  auto it = m.find(s);
  if (it != m.end() && it->second) return it->second;
  it = m.find(UIControlStateNormal);
  return it != m.end() ? it->second : nullptr;
}

std::shared_ptr<UIImage> UISlider::currentThumbImage() const { return pick(thumb_, state()); }
std::shared_ptr<UIImage> UISlider::currentMinimumTrackImage() const { return pick(minTrack_, state()); }
std::shared_ptr<UIImage> UISlider::currentMaximumTrackImage() const { return pick(maxTrack_, state()); }

CGRect UISlider::trackRectForBounds(CGRect b) const {
  double h = 2;
  // The track is 2 points high unless a maximum-track image gives its height; it is centred
  // vertically.
  if (auto img = currentMaximumTrackImage()) h = img->size().height;
  return {{b.origin.x, b.origin.y + (b.size.height - h) / 2}, {b.size.width, h}};
}

CGRect UISlider::thumbRectForBounds(CGRect b, CGRect track, float value) const {
  CGSize ts{28, 28};
  if (auto img = currentThumbImage()) ts = img->size();
  // Example: range 0 to 10, value 2.5, track x 0 and width 300, thumb 28 gives span 0.25 and x =
  // 0.25 x 272 = 68. An empty range puts the thumb at the track start.
  double span = max_ > min_ ? (value - min_) / (max_ - min_) : 0;
  double x = track.origin.x + span * (track.size.width - ts.width);
  return {{x, b.origin.y + (b.size.height - ts.height) / 2}, ts};
}

float UISlider::valueForLocation(CGPoint p) const {
  CGRect b = bounds();
  CGRect track = trackRectForBounds(b);
  CGSize ts = thumbRectForBounds(b, track, value_).size;
  double usable = track.size.width - ts.width;
  // This inverts the thumb placement: a touch at the thumb's centre, x 82 in the example above,
  // gives (82 - 14) / 272 = 0.25.
  double t = usable > 0 ? (p.x - track.origin.x - ts.width / 2) / usable : 0;
  t = std::clamp(t, 0.0, 1.0);
  return static_cast<float>(min_ + t * (max_ - min_));
}

CGSize UISlider::sizeThatFits(CGSize size) const { return {size.width, 31}; }

bool UISlider::beginTrackingWithTouch(UITouch& touch) {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  setValue(valueForLocation(touch.locationInView(self)));
  // Each touch sets the value, but ValueChanged is sent only when continuous is set.
  if (continuous) sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}

bool UISlider::continueTrackingWithTouch(UITouch& touch) {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  setValue(valueForLocation(touch.locationInView(self)));
  if (continuous) sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}

void UISlider::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  CGRect track = trackRectForBounds(b);
  CGRect thumb = thumbRectForBounds(b, track, value());
  // The track splits at the thumb's centre, so the minimum part ends under the thumb.
  double split = CGRectGetMidX(thumb);
  CGRect minPart = CGRectMake(track.origin.x, track.origin.y, std::max(0.0, split - track.origin.x), track.size.height);
  CGRect maxPart = CGRectMake(split, track.origin.y, std::max(0.0, CGRectGetMaxX(track) - split), track.size.height);
  if (auto image = currentMinimumTrackImage()) {
    CairoPaint::drawImage(cr, image, minPart, ImagePlacement::ScaleToFill);
  } else {
    // A corner radius of half the track height gives the bars round ends.
    CairoPaint::fillRect(cr, minPart, minimumTrackTintColor ? minimumTrackTintColor : tintColor(), track.size.height / 2);
  }
  if (auto image = currentMaximumTrackImage()) {
    CairoPaint::drawImage(cr, image, maxPart, ImagePlacement::ScaleToFill);
  } else {
    CairoPaint::fillRect(cr, maxPart,
                         maximumTrackTintColor ? maximumTrackTintColor : UIColor::colorWithRed(0.72, 0.72, 0.72, 1),
                         track.size.height / 2);
  }
  if (auto image = currentThumbImage()) CairoPaint::drawImage(cr, image, thumb, ImagePlacement::Center);
  else StylePainter::drawKnob(cr, thumb, thumbTintColor, 1, 0.2);
}
