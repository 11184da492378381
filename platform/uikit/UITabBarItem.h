/*
 * Plain data for one tab. UITabBarButton shows the title, and shows selectedImage instead of image
 * while selected, when selectedImage is set.
 */
#pragma once
#include <memory>
#include <string>

class UIImage;

class UITabBarItem {
 public:
  UITabBarItem() = default;
  UITabBarItem(std::string t, std::shared_ptr<UIImage> img, std::shared_ptr<UIImage> sel)
      : title(std::move(t)), image(std::move(img)), selectedImage(std::move(sel)) {}
  std::string title;
  std::shared_ptr<UIImage> image;
  std::shared_ptr<UIImage> selectedImage;
  std::string badgeValue;
  int tag = 0;
};
