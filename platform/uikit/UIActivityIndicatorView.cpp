#include "uikit/UIActivityIndicatorView.h"

#include "uikit/UIColor.h"

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : UIView(CGRectZero), style_(style) {
  setActivityIndicatorViewStyle(style);
  setUserInteractionEnabled(false);
  setHidden(hidesWhenStopped);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s) {
  style_ = s;
  color = s == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
  CGRect f = frame();
  CGSize size = sizeThatFits({});
  if (f.size.width < size.width || f.size.height < size.height) setFrame({f.origin, size});
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize size) const {
  (void)size;
  return style_ == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) setHidden(true);
  setNeedsDisplay();
}
