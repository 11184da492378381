#pragma once
#include "foundation/ObjectClass.h"
// The full-screen picture viewer: a scroll view over the whole screen whose image view zooms
// between 1x and 2x. A double tap zooms to the 80-point square round the tapped spot (or back
// to 1x), a single tap puts everything back and closes the viewer. Whatever frame the opener
// passes, the viewer covers the main screen.
#include <memory>
#include <string>

#include "uikit/UIScrollView.h"

class UIImage;
class UIImageView;
class UIGestureRecognizer;

class PvZoomPicture : public UIScrollView, public virtual UIScrollViewDelegate {
 public:
  PvZoomPicture();
  OBJECT_CLASS(PvZoomPicture)

  // The picture at the URL, through the image cache, without a placeholder.
  static std::shared_ptr<PvZoomPicture> initWithFrame_backImage(CGRect frame, const std::string& url);
  static std::shared_ptr<PvZoomPicture> initWithFrame(CGRect frame);
  // The app package's picture "backImage".
  static std::shared_ptr<PvZoomPicture> initWithFrame_backImageNative(CGRect frame);

  std::shared_ptr<UIImageView> imageView();
  std::shared_ptr<UIImage> backImage() const { return backImage_; }
  void setBackImage(std::shared_ptr<UIImage> image);

  std::shared_ptr<UIView> viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>& scrollView) override;

  // The frame the image view returns to at 1x.
  CGRect originFrame() const { return originFrame_; }

 private:
  void setup();
  void singleTap(const std::shared_ptr<UIGestureRecognizer>& tap);
  void doubleTap(const std::shared_ptr<UIGestureRecognizer>& tap);

  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIImage> backImage_;
  CGRect originFrame_{};
};
