#pragma once
// The custom bottom bar of the main tab screen: three image buttons over the tab bar, one
// selected; a tap plays "ui_page" and reports a newly selected button's tag to the delegate.
#include <memory>
#include <vector>

#include "uikit/UIView.h"

class AVAudioPlayer;
class UIButton;
class Kp_BottomView;

class Kp_BottomViewDelegate {
 public:
  virtual ~Kp_BottomViewDelegate() = default;
  virtual void BottomView_andSelectIndex(Kp_BottomView& bottomView, int index) = 0;
};

class Kp_BottomView : public UIView {
 public:
  using UIView::UIView;
  // initWithFrame: then setupsubViews.
  static std::shared_ptr<Kp_BottomView> initWithFrame(CGRect frame);
  OBJECT_CLASS(Kp_BottomView)

  void layoutSubviews() override;
  void btnclick(const std::shared_ptr<UIButton>& sender);
  // Shows the button at `index` selected, without the sound or the delegate (the tab is chosen
  // by code); an index out of range changes nothing.
  void showSelected(int index);

  const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }
  std::shared_ptr<UIButton> selectedBtn;
  std::shared_ptr<AVAudioPlayer> player;
  std::weak_ptr<Kp_BottomViewDelegate> delegate;

  static constexpr double kButtonWidth = 85;

 private:
  void setupsubViews();
  std::vector<std::shared_ptr<UIButton>> buttons_;
};
