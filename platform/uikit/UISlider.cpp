#include "uikit/UISlider.h"

#include <algorithm>

#include "uikit/UIImage.h"

UISlider::UISlider() : UISlider(CGRectZero) {}
UISlider::UISlider(CGRect frame) : UIControl(frame) {}

void UISlider::setValue(float v, bool animated) {
  (void)animated;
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
  if (auto img = currentMaximumTrackImage()) h = img->size().height;
  return {{b.origin.x, b.origin.y + (b.size.height - h) / 2}, {b.size.width, h}};
}

CGRect UISlider::thumbRectForBounds(CGRect b, CGRect track, float value) const {
  CGSize ts{28, 28};
  if (auto img = currentThumbImage()) ts = img->size();
  double span = max_ > min_ ? (value - min_) / (max_ - min_) : 0;
  double x = track.origin.x + span * (track.size.width - ts.width);
  return {{x, b.origin.y + (b.size.height - ts.height) / 2}, ts};
}

float UISlider::valueForLocation(CGPoint p) const {
  CGRect b = bounds();
  CGRect track = trackRectForBounds(b);
  CGSize ts = thumbRectForBounds(b, track, value_).size;
  double usable = track.size.width - ts.width;
  double t = usable > 0 ? (p.x - track.origin.x - ts.width / 2) / usable : 0;
  t = std::clamp(t, 0.0, 1.0);
  return static_cast<float>(min_ + t * (max_ - min_));
}

CGSize UISlider::sizeThatFits(CGSize size) const { return {size.width, 31}; }

bool UISlider::beginTrackingWithTouch(UITouch& touch) {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  setValue(valueForLocation(touch.locationInView(self)));
  if (continuous) sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}

bool UISlider::continueTrackingWithTouch(UITouch& touch) {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  setValue(valueForLocation(touch.locationInView(self)));
  if (continuous) sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}
