/*
 * Builds the bottom bar's three tab buttons, spaces them evenly across the screen width and keeps
 * one of them selected. A tap plays a sound, moves the selection and passes the button's tag,
 * which is its index, to the weak delegate. showSelected moves the selection from code without the
 * sound or the delegate.
 */
#include "app/Kp_BottomView.h"

#include "Lib/audio/KpScreenSound.h"
#include "media/AVAudioPlayer.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

std::shared_ptr<Kp_BottomView> Kp_BottomView::initWithFrame(CGRect frame) {
  // The bar is made shared before setupsubViews because that step passes self() as every button's
  // target.
  auto bar = std::make_shared<Kp_BottomView>(frame);
  bar->setupsubViews();
  return bar;
}

void Kp_BottomView::setupsubViews() {
  struct Item {
    const char* normal;
    const char* selected;
    const char* label;
  };
  const Item items[] = {{"plan2", "plan1", "学习"}, {"banjinomal", "banjiselect", "班级"},
                        {"shuiyixuenomal", "shuiyixueselect", "随意学"}};
  auto self = this->self();
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<UIButton>();
    button->setImage(UIImage::imageNamed(items[i].normal), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(items[i].selected), UIControlStateSelected);
    // The tag doubles as the tab index the delegate receives, so the order of items is the order
    // of the tabs.
    button->setTag(i);
    button->accessibilityLabel = items[i].label;
    button->addTarget(self, &Kp_BottomView::btnclick, UIControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
  }
  // The first button starts selected, matching the tab controller's first tab.
  buttons_[0]->setSelected(true);
  selectedBtn = buttons_[0];
}

void Kp_BottomView::layoutSubviews() {
  UIView::layoutSubviews();
  const double screenWidth = UIScreen::mainScreen().bounds().size.width;
  // Four equal gaps surround three buttons. For example, a 375-wide screen gives (375 - 255) / 4 =
  // 30, so the buttons sit at x 30, 145 and 260.
  const double gap = (screenWidth - 3 * kButtonWidth) / 4;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(CGRectMake(gap * (i + 1) + kButtonWidth * i, 0, kButtonWidth, height()));
  }
}

void Kp_BottomView::btnclick(const std::shared_ptr<UIButton>& sender) {
  // The tap sound; a tap switches the tab whether or not the sound could be played.
  player = KpScreenSound::play("ui_page");
  // A null sender, or a second tap on the selected button, stops after the sound, so the delegate
  // only hears about changes.
  if (!sender || sender == selectedBtn) return;
  if (selectedBtn) selectedBtn->setSelected(false);
  sender->setSelected(true);
  selectedBtn = sender;
  if (auto d = delegate.lock()) d->BottomView_andSelectIndex(*this, sender->tag());
}

void Kp_BottomView::showSelected(int index) {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
  if (selectedBtn) selectedBtn->setSelected(false);
  selectedBtn = buttons_[static_cast<std::size_t>(index)];
  selectedBtn->setSelected(true);
}
