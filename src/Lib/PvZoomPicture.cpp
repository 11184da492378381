/*
 * Every factory goes through initWithFrame, which runs setup. The lazily created image view is
 * both the view the scroll view zooms, through the delegate set in setup, and what the taps reset.
 */
#include "Lib/PvZoomPicture.h"

#include "net/WebImage.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UITapGestureRecognizer.h"

PvZoomPicture::PvZoomPicture() = default;

// The frame is ignored; setup sizes the viewer to the main screen.
std::shared_ptr<PvZoomPicture> PvZoomPicture::initWithFrame(CGRect) {
  auto viewer = std::make_shared<PvZoomPicture>();
  viewer->setup();
  return viewer;
}

std::shared_ptr<PvZoomPicture> PvZoomPicture::initWithFrame_backImage(CGRect frame, const std::string& url) {
  auto viewer = initWithFrame(frame);
  // The picture goes straight into the image view, so backImage() stays null here.
  WebImage::setImageWithURL(viewer->imageView(), url);
  return viewer;
}

std::shared_ptr<PvZoomPicture> PvZoomPicture::initWithFrame_backImageNative(CGRect frame) {
  auto viewer = initWithFrame(frame);
  viewer->imageView()->setImage(UIImage::imageNamed("backImage"));
  return viewer;
}

void PvZoomPicture::setup() {
  maximumZoomScale = 2.0;
  minimumZoomScale = 1.0;
  showsHorizontalScrollIndicator = false;
  showsVerticalScrollIndicator = false;
  setBackgroundColor(UIColor::blackColor());
  setFrame(UIScreen::mainScreen().bounds());
  auto image = imageView();
  image->setContentMode(UIViewContentMode::ScaleAspectFit);
  image->setBackgroundColor(UIColor::clearColor());
  // Example on a 320x480 screen: (10, 10, 300, 320) centred at (160, 240) becomes (10, 80, 300,
  // 320). It is read back so originFrame_ holds the centred frame.
  originFrame_ = CGRectMake(10, 10, width() - 20, height() * 2 / 3);
  image->setFrame(originFrame_);
  image->setCenter(CGPointMake(width() / 2, height() / 2));
  originFrame_ = image->frame();
  addSubview(image);

  auto self = this->self();
  auto single = UITapGestureRecognizer::initWithTarget(self, &PvZoomPicture::singleTap);
  auto twice = UITapGestureRecognizer::initWithTarget(self, &PvZoomPicture::doubleTap);
  twice->numberOfTapsRequired = 2;
  // A single tap waits until the double tap fails, so a double tap does not also close the viewer.
  single->requireGestureRecognizerToFail(twice);
  addGestureRecognizer(single);
  addGestureRecognizer(twice);
  setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self));
}

std::shared_ptr<UIImageView> PvZoomPicture::imageView() {
  if (!imageView_) imageView_ = UIImageView::create();
  return imageView_;
}

void PvZoomPicture::setBackImage(std::shared_ptr<UIImage> image) {
  backImage_ = std::move(image);
  imageView()->setImage(backImage_);
}

std::shared_ptr<UIView> PvZoomPicture::viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>&) {
  return imageView();
}

void PvZoomPicture::singleTap(const std::shared_ptr<UIGestureRecognizer>&) {
  // Holds a reference across removeFromSuperview, which can drop the superview's own.
  auto keep = shared_from_this();
  setZoomScale(1.0);
  imageView()->setFrame(originFrame_);
  removeFromSuperview();
}

void PvZoomPicture::doubleTap(const std::shared_ptr<UIGestureRecognizer>& tap) {
  // At the 2x maximum, a double tap zooms back to 1x, animated.
  if (zoomScale() >= 2.0) {
    setZoomScale(1.0, true);
    return;
  }
  const CGPoint at = tap->locationInView(imageView());
  // The square is in image-view coordinates, centred on the tap.
  zoomToRect(CGRectMake(at.x - 40, at.y - 40, 80, 80), true);
}
