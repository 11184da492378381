#pragma once
// The bar at the top of a navigation controller (y 20, height 44): background and shadow images,
// title text attributes, tint; it shows the top item's title and bar button views. The app-wide
// look is kept by appearance(), copied into bars made later.
#include <map>
#include <memory>

#include "uikit/NSAttributedString.h"
#include "uikit/UIView.h"

class UIImage;
class UILabel;
class UINavigationItem;
class UIBarButtonItem;

enum class UIBarMetrics { Default = 0, Compact = 1 };
enum class UIBarStyle { Default = 0, Black = 1 };

class UINavigationBar : public UIView {
 public:
  UINavigationBar();
  explicit UINavigationBar(CGRect frame);
  OBJECT_CLASS(UINavigationBar)
  void drawRect(CGRect rect) override;

  // The appearance proxy: settings made on it apply to bars made afterwards.
  static UINavigationBar& appearance();
  // Copies the look (images, attributes, tint, translucency) from another bar.
  void applyAppearance(const UINavigationBar& from);

  bool translucent = true;
  UIBarStyle barStyle = UIBarStyle::Default;
  std::shared_ptr<UIColor> barTintColor;
  std::shared_ptr<UIImage> shadowImage;
  NSTextAttributes titleTextAttributes;
  void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
  std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;

  // The item shown (the top screen's); the bar rebuilds its title and button subviews from it.
  void setItem(std::shared_ptr<UINavigationItem> item, bool showsBack, std::function<void()> back);
  // Rebuilds the button and title views when the item's bar button items or title view changed
  // since setItem, and
  // marks the title for layout (the window calls it before drawing or hit testing).
  void refreshItem();
  std::shared_ptr<UINavigationItem> topItem() const { return item_; }
  std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
  std::shared_ptr<UIView> leftView() const { return left_; }
  std::shared_ptr<UIView> rightView() const { return right_; }
  void layoutSubviews() override;
  std::shared_ptr<UIImage> visibleImage() const override { return backgroundImageForBarMetrics(UIBarMetrics::Default); }

 private:
  std::map<UIBarMetrics, std::shared_ptr<UIImage>> backgrounds_;
  std::shared_ptr<UINavigationItem> item_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIView> left_;
  std::shared_ptr<UIView> right_;
  std::shared_ptr<UIBarButtonItem> shownLeft_;
  std::shared_ptr<UIBarButtonItem> shownRight_;
  std::shared_ptr<UIView> shownTitleView_;
  bool showsBack_ = false;
  std::function<void()> back_;
};
