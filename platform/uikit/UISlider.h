#pragma once
// A value between minimum and maximum set by dragging the thumb along the track. Dragging sends
// ValueChanged (continuously by default); lifting the finger sends the touch-up events.
#include <map>

#include "uikit/UIControl.h"

class UIImage;
class UIColor;

class UISlider : public UIControl {
 public:
  UISlider();
  explicit UISlider(CGRect frame);
  OBJECT_CLASS(UISlider)
  void drawRect(CGRect rect) override;

  float value() const { return value_; }
  // Clamped to minimum...maximum.
  void setValue(float v, bool animated = false);
  float minimumValue() const { return min_; }
  void setMinimumValue(float v);
  float maximumValue() const { return max_; }
  void setMaximumValue(float v);
  bool continuous = true;
  std::shared_ptr<UIColor> minimumTrackTintColor;
  std::shared_ptr<UIColor> maximumTrackTintColor;
  std::shared_ptr<UIColor> thumbTintColor;

  void setThumbImage(std::shared_ptr<UIImage> image, UIControlState state) { thumb_[state] = std::move(image); }
  void setMinimumTrackImage(std::shared_ptr<UIImage> image, UIControlState state) { minTrack_[state] = std::move(image); }
  void setMaximumTrackImage(std::shared_ptr<UIImage> image, UIControlState state) { maxTrack_[state] = std::move(image); }
  std::shared_ptr<UIImage> currentThumbImage() const;
  std::shared_ptr<UIImage> currentMinimumTrackImage() const;
  std::shared_ptr<UIImage> currentMaximumTrackImage() const;

  // Where things are drawn in the bounds.
  CGRect trackRectForBounds(CGRect bounds) const;
  CGRect thumbRectForBounds(CGRect bounds, CGRect track, float value) const;
  // Value at an x position in bounds space.
  float valueForLocation(CGPoint p) const;

  CGSize sizeThatFits(CGSize size) const override;

 protected:
  bool beginTrackingWithTouch(UITouch& touch) override;
  bool continueTrackingWithTouch(UITouch& touch) override;

 private:
  static std::shared_ptr<UIImage> pick(const std::map<UIControlState, std::shared_ptr<UIImage>>& m, UIControlState s);
  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  std::map<UIControlState, std::shared_ptr<UIImage>> thumb_, minTrack_, maxTrack_;
};
