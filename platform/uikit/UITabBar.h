#pragma once
// The bar at the bottom of a tab bar controller (height 49). Each item is shown by a
// UITabBarButton, a control subview; removing those buttons leaves custom subviews in place.
#include <functional>
#include <vector>

#include "uikit/UIControl.h"

class UITabBarItem;
class UIImage;
class UIColor;
class UIImageView;
class UILabel;

class UITabBarButton : public UIControl {
 public:
  UITabBarButton(std::shared_ptr<UITabBarItem> item, int index);
  OBJECT_CLASS(UITabBarButton)
  const std::shared_ptr<UITabBarItem>& item() const { return item_; }
  int index() const { return index_; }
  std::string visibleText() const override;
  std::shared_ptr<UIImage> visibleImage() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<UITabBarItem> item_;
  int index_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> label_;
};

class UITabBar : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(UITabBar)
  void drawRect(CGRect rect) override;

  bool translucent = true;
  std::shared_ptr<UIColor> barTintColor;
  std::shared_ptr<UIImage> backgroundImage;
  std::shared_ptr<UIImage> shadowImage;
  std::shared_ptr<UIImage> selectionIndicatorImage;

  // Rebuilds the item buttons (custom subviews stay).
  void setItems(std::vector<std::shared_ptr<UITabBarItem>> items);
  const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
  std::shared_ptr<UITabBarItem> selectedItem() const;
  void setSelectedIndex(int index);
  // Called with the index of a tapped item button.
  std::function<void(int)> onSelect;
  void layoutSubviews() override;
  std::shared_ptr<UIImage> visibleImage() const override { return backgroundImage; }

 private:
  std::vector<std::shared_ptr<UITabBarItem>> items_;
  int selected_ = -1;
};
