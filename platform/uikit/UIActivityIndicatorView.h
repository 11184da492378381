/*
 * Declares the spinner view and its three styles. color and hidesWhenStopped are public fields,
 * read when it draws and when it stops. The style and the animating flag are private and change
 * only through the style setter and the start and stop calls.
 */
#pragma once
// A spinner. hidesWhenStopped decides whether stopping hides it.
#include "uikit/UIView.h"

class UIColor;

enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class UIActivityIndicatorView : public UIView {
 public:
  explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);
  OBJECT_CLASS(UIActivityIndicatorView)
  void drawRect(CGRect rect) override;

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s);
  std::shared_ptr<UIColor> color;
  bool hidesWhenStopped = true;
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  CGSize sizeThatFits(CGSize size) const override;

 private:
  UIActivityIndicatorViewStyle style_;
  bool animating_ = false;
};
