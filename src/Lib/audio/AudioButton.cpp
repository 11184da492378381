/*
 * Draws a round button: its image first, then a band whose coloured sector grows clockwise from
 * the top with progress and is filled with a radial gradient, then two thin outline circles.
 * startSpin hides the band by making it transparent and rotates a loading image inside the button.
 * A finished rotation restarts itself through a weak delegate until stopSpin removes the animation
 * and restores the green band.
 */
#include "AudioButton.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/NSRunLoop.h"
#include "quartz/CABasicAnimation.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "classify/KpLayout.h"

namespace {
using KpLayout::kPi;

// Tells the button when a spin ends without the animation holding the button itself.
class SpinDelegate : public CAAnimationDelegate {
 public:
  // The weak reference keeps the animation from holding the button alive; once the button is gone
  // the callback does nothing.
  explicit SpinDelegate(std::weak_ptr<AudioButton> button) : button_(std::move(button)) {}
  void animationDidStop(CAAnimation& animation, bool finished) override {
    if (auto b = button_.lock()) b->animationDidStop(animation, finished);
  }

 private:
  std::weak_ptr<AudioButton> button_;
};
}  // namespace

AudioButton::AudioButton(CGRect frame) : UIButton(frame) {
  setOpaque(false);
  setHidden(false);
  setAlpha(1.0);
  setBackgroundColor(UIColor::clearColor());
  image = UIImage::imageNamed("play.png");
}

void AudioButton::setProgress(double progress) {
  progress_ = progress;
  setNeedsDisplay();
}

void AudioButton::setColourR(double red, double green, double blue, double alpha) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  alpha_ = alpha;
  setNeedsDisplay();
}

void AudioButton::drawRect(CGRect rect) {
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  if (image) UIImageDrawInRect(image, rect);

  CGRect b = bounds();
  double w = b.size.width, h = b.size.height;
  // The band lives in the largest square centred along the longer side: a 60×40 button gives side
  // 40 at x 10.
  double side = std::floor(std::min(w, h));
  CGRect outer = w > h ? CGRectMake(std::floor((w - side) / 2), 0, side, side)
                       : CGRectMake(0, std::floor((h - side) / 2), side, side);
  CGRect inner = CGRectMake(outer.origin.x + 3, outer.origin.y + 3, side - 6, side - 6);
  double cx = inner.origin.x + inner.size.width / 2, cy = inner.origin.y + inner.size.height / 2;

  cairo_save(cr);
  double start = -kPi / 2, endAngle = start + 2 * kPi * progress_;
  cairo_new_path(cr);
  // With progress 0 the path stays empty, so the clip below removes everything and no sector is
  // painted.
  if (progress_ > 0) {
    cairo_arc(cr, cx, cy, side / 2 - 1, start, endAngle);
    // The outer arc at radius side/2 - 1 runs forward and the inner arc at side/2 - 9 runs back,
    // closing an 8-wide band; a progress of 0.25 ends the band at angle 0, three o'clock.
    cairo_arc_negative(cr, cx, cy, side / 2 - 9, endAngle, start);
    cairo_close_path(cr);
  }
  cairo_clip(cr);
  cairo_pattern_t* gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, side / 2);
  // The middle stop raises each channel by 0.5, capped at 1, which lightens the fill halfway out
  // from the centre.
  auto light = [](double c) { return std::min(1.0, c + 0.5); };
  cairo_pattern_add_color_stop_rgba(gradient, 0, red_, green_, blue_, alpha_);
  cairo_pattern_add_color_stop_rgba(gradient, 0.5, light(red_), light(green_), light(blue_), light(alpha_));
  cairo_pattern_add_color_stop_rgba(gradient, 1, red_, green_, blue_, alpha_);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  cairo_restore(cr);

  cairo_save(cr);
  cairo_set_source_rgba(cr, red_, green_, blue_, alpha_);
  cairo_set_line_width(cr, 1);
  cairo_new_path(cr);
  cairo_arc(cr, outer.origin.x + side / 2, outer.origin.y + side / 2, side / 2, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, inner.size.width / 2, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void AudioButton::startSpin() {
  CGRect b = bounds();
  if (!loadingView_) {
    loadingView_ = UIImageView::create(CGRectMake(3, 3, b.size.width - 6, b.size.height - 6));
    loadingView_->setImage(UIImage::imageNamed("loading"));
    addSubview(loadingView_);
  }
  loadingView_->setHidden(false);
  // Zero alpha hides the band while the spinner shows.
  setColourR(0, 0, 0, 0);
  // The anchor and position change without animation, so the image turns about the button's centre
  // from the first frame.
  UIView::performWithoutAnimation([&] {
    loadingView_->layer()->setAnchorPoint(CGPointMake(0.5, 0.5));
    loadingView_->layer()->setPosition(CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2));
  });
  auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  rotation->fromValue = 0.0;
  rotation->toValue = 2 * kPi;
  rotation->duration = 2.0;
  rotation->timingFunction = kCAMediaTimingFunctionLinear;
  rotation->delegate = std::make_shared<SpinDelegate>(std::static_pointer_cast<AudioButton>(shared_from_this()));
  loadingView_->layer()->addAnimation(rotation, "rotationAnimation");
}

void AudioButton::stopSpin() {
  if (loadingView_) {
    loadingView_->layer()->removeAllAnimations();
    loadingView_->setHidden(true);
  }
  setColourR(0.1, 1.0, 0.1, 1.0);
}

void AudioButton::animationDidStop(CAAnimation&, bool finished) {
  // A spin that ended without finishing is not restarted.
  if (!finished) return;
  // Spin again once the layer has finished with the animation that ended.
  std::weak_ptr<AudioButton> weak = std::static_pointer_cast<AudioButton>(shared_from_this());
  // The restart is posted to the main queue rather than run inside the callback, and it is dropped
  // if the button is gone by then.
  dispatch_async_main([weak] {
    if (auto self = weak.lock()) self->startSpin();
  });
}
