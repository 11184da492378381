#pragma once
// The circular loading view: a ring spinner with an optional title, centred over a view. It does
// not cover the view, so touches beside it still reach what is under it.
#include <memory>
#include <string>

#include "uikit/UIView.h"

class UILabel;

class CircleLoadingView : public UIView {
 public:
  explicit CircleLoadingView(CGRect frame);
  OBJECT_CLASS(CircleLoadingView)

  // Shows one over the view (replacing one already there).
  static std::shared_ptr<CircleLoadingView> showInView(const std::shared_ptr<UIView>& view, const std::string& title, bool animated);
  // Removes the one over the view; false when there is none.
  static bool hideInView(const std::shared_ptr<UIView>& view, bool animated);
  static std::shared_ptr<CircleLoadingView> loadingViewInView(const std::shared_ptr<UIView>& view);

  std::string title() const;
  bool isAnimating() const { return animating_; }
  void drawRect(CGRect rect) override;
  std::string visibleText() const override { return title(); }
  static constexpr double kSize = 80;

 private:
  std::shared_ptr<UILabel> label_;
  bool animating_ = true;
};
