#pragma once
// Shows an image with the view's content mode; may flip through animationImages.
#include <cstdint>
#include <vector>

#include "uikit/UIView.h"

class UIImage;

class UIImageView : public UIView {
 public:
  UIImageView();
  explicit UIImageView(CGRect frame);
  explicit UIImageView(std::shared_ptr<UIImage> image);
  static std::shared_ptr<UIImageView> withImage(std::shared_ptr<UIImage> image) {
    return std::make_shared<UIImageView>(std::move(image));
  }
  ~UIImageView() override;
  OBJECT_CLASS(UIImageView)
  void drawRect(CGRect rect) override;

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  std::shared_ptr<UIImage> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); setNeedsDisplay(); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }

  // Frame animation: images shown in turn over animationDuration (default: 1/30 s per image),
  // repeated animationRepeatCount times (0 = forever), on the run-loop clock.
  std::vector<std::shared_ptr<UIImage>> animationImages;
  double animationDuration = 0;
  int animationRepeatCount = 0;
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The frame currently shown while animating.
  std::size_t animationFrame() const { return frame_; }

  // What is drawn now: the animation frame, the highlighted image or the image.
  std::shared_ptr<UIImage> displayedImage() const;
  std::shared_ptr<UIImage> visibleImage() const override { return displayedImage(); }
  CGSize sizeThatFits(CGSize size) const override;

 private:
  void scheduleFrame();
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIImage> highlightedImage_;
  bool highlighted_ = false;
  bool animating_ = false;
  std::size_t frame_ = 0;
  std::size_t framesShown_ = 0;
  std::uint64_t timer_ = 0;
};
