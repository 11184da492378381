/*
 * Draws one image chosen from the plain, highlighted or animation images, placed by the view's
 * content mode. displayedImage picks the image and is used both for drawing and for sizeThatFits.
 * Animation runs as a chain of one-shot run-loop timers: each tick moves frame_, counts
 * framesShown_, redraws and schedules the next tick until stopAnimating or the repeat limit ends
 * it. timer_ holds the pending timer so that stop and destruction can cancel it.
 */
#include "uikit/UIImageView.h"

#include "foundation/NSRunLoop.h"
#include "paint/CairoPaint.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(CGRect frame) : UIView(frame) {
  setUserInteractionEnabled(false);
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image) : UIImageView(CGRectZero) {
  // The view takes the image's size at the origin; a null image leaves a zero frame.
  if (image) setFrame({{0, 0}, image->size()});
  image_ = std::move(image);
}

UIImageView::~UIImageView() {
  // Cancels a pending tick so no callback is left for a destroyed view.
  if (timer_) NSRunLoop::main().cancelTimer(timer_);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
  // The animation wins over the highlighted image, and the highlighted image wins over the plain
  // one; the modulo keeps frame_ in range if the images are replaced while running.
  if (animating_ && !animationImages.empty()) return animationImages[frame_ % animationImages.size()];
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

CGSize UIImageView::sizeThatFits(CGSize size) const {
  auto img = displayedImage();
  // With nothing to show, the size asked for is returned as it is.
  return img ? img->size() : size;
}

void UIImageView::startAnimating() {
  // Without images there is nothing to animate, and any running animation keeps going.
  if (animationImages.empty()) return;
  stopAnimating();
  animating_ = true;
  frame_ = 0;
  // The first frame counts as shown at once, so the repeat limit counts whole frames.
  framesShown_ = 1;
  scheduleFrame();
  setNeedsDisplay();
}

void UIImageView::stopAnimating() {
  if (timer_) NSRunLoop::main().cancelTimer(timer_);
  timer_ = 0;
  animating_ = false;
  frame_ = 0;
  setNeedsDisplay();
}

void UIImageView::scheduleFrame() {
  std::size_t n = animationImages.size();
  // Each image gets an equal share: 3 images over 0.6 s give 0.2 s each; a zero duration gives
  // 1/30 s per image.
  double per = animationDuration > 0 ? animationDuration / static_cast<double>(n) : 1.0 / 30;
  // The timer holds only a weak pointer, so a destroyed view just makes the tick return.
  std::weak_ptr<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
  timer_ = NSRunLoop::main().addTimer(per, [weak] {
    auto self = std::static_pointer_cast<UIImageView>(weak.lock());
    if (!self || !self->animating_) return;
    self->timer_ = 0;
    std::size_t count = self->animationImages.size();
    if (count == 0) return self->stopAnimating();
    // For example, 3 images repeated twice give a limit of 6: frames advance until framesShown_
    // reaches 6, and the next tick stops and goes back to frame 0. A repeat count of 0 gives no
    // limit.
    std::size_t limit = self->animationRepeatCount > 0 ? count * static_cast<std::size_t>(self->animationRepeatCount) : 0;
    if (limit && self->framesShown_ >= limit) return self->stopAnimating();
    self->frame_ = (self->frame_ + 1) % count;
    ++self->framesShown_;
    self->setNeedsDisplay();
    self->scheduleFrame();
  });
}

namespace {
// Maps the view's content mode to the painter's placement; Redraw and any unlisted value stretch
// to fill.
ImagePlacement placementFor(UIViewContentMode mode) {
  switch (mode) {
    case UIViewContentMode::ScaleToFill:
    case UIViewContentMode::Redraw: return ImagePlacement::ScaleToFill;
    case UIViewContentMode::ScaleAspectFit: return ImagePlacement::AspectFit;
    case UIViewContentMode::ScaleAspectFill: return ImagePlacement::AspectFill;
    case UIViewContentMode::Center: return ImagePlacement::Center;
    case UIViewContentMode::Top: return ImagePlacement::Top;
    case UIViewContentMode::Bottom: return ImagePlacement::Bottom;
    case UIViewContentMode::Left: return ImagePlacement::Left;
    case UIViewContentMode::Right: return ImagePlacement::Right;
    case UIViewContentMode::TopLeft: return ImagePlacement::TopLeft;
    case UIViewContentMode::TopRight: return ImagePlacement::TopRight;
    case UIViewContentMode::BottomLeft: return ImagePlacement::BottomLeft;
    case UIViewContentMode::BottomRight: return ImagePlacement::BottomRight;
  }
  return ImagePlacement::ScaleToFill;
}
}  // namespace

void UIImageView::drawRect(CGRect rect) {
  (void)rect;
  // Draws into the whole bounds whatever rect was asked for.
  CairoPaint::drawImage(UIGraphicsGetCurrentContext(), displayedImage(), bounds(), placementFor(contentMode()));
}
