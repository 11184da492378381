#pragma once
// The progress indicator shown over a view: it covers the view's bounds (so it takes the touches
// meant for what it covers) and shows a centred box with a spinner, a custom view or text only,
// a label and a details label. Several may stack on one view. Hiding removes it from the view
// when removeFromSuperViewOnHide is set (otherwise it is only hidden).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIView.h"

class UILabel;
class UIFont;
class UIActivityIndicatorView;

enum class ProgressHUDMode { Indeterminate = 0, Determinate = 1, CustomView = 4, Text = 5 };

class ProgressHUD : public UIView {
 public:
  explicit ProgressHUD(CGRect frame);
  static std::shared_ptr<ProgressHUD> initWithView(const std::shared_ptr<UIView>& view);
  OBJECT_CLASS(ProgressHUD)
  void drawRect(CGRect rect) override;

  // Makes one over the view, adds it on top and shows it.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
  // Hides the topmost indicator on the view; false when there is none.
  static bool hideHUDForView(const std::shared_ptr<UIView>& view, bool animated);
  // Hides every indicator on the view; returns how many.
  static std::size_t hideAllHUDsForView(const std::shared_ptr<UIView>& view, bool animated);
  static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<UIView>& view);
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<UIView>& view);

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode m);
  std::shared_ptr<UIView> customView() const { return customView_; }
  void setCustomView(std::shared_ptr<UIView> v);
  std::string labelText() const;
  void setLabelText(const std::string& t);
  std::string detailsLabelText() const;
  void setDetailsLabelText(const std::string& t);
  void setLabelFont(std::shared_ptr<UIFont> f);
  void setDetailsLabelFont(std::shared_ptr<UIFont> f);
  std::shared_ptr<UILabel> label() const { return label_; }
  std::shared_ptr<UILabel> detailsLabel() const { return details_; }
  // Dims the covered view behind the box.
  bool dimBackground = false;
  bool removeFromSuperViewOnHide = false;
  float progress = 0;
  std::function<void()> completionBlock;

  void show(bool animated);
  void hide(bool animated);
  // Hides after the delay on the run-loop clock.
  void hide(bool animated, double afterDelay);
  bool isShown() const { return shown_; }

  // The box in the bounds: centred in them, or in the part above the on-screen keyboard while
  // it is up on the same window.
  CGRect boxRect() const;
  void layoutSubviews() override;
  std::string visibleText() const override;
  // Swallows touches (the covered view gets none).
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }

 private:
  void done();
  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  std::shared_ptr<UIView> customView_;
  std::shared_ptr<UILabel> label_;
  std::shared_ptr<UILabel> details_;
  std::shared_ptr<UIActivityIndicatorView> spinner_;
  bool shown_ = false;
  std::uint64_t hideTimer_ = 0;
  std::vector<std::shared_ptr<void>> keyboardObservers_;
};
