#pragma once
// What a screen shows in the navigation bar while it is on top.
#include <memory>
#include <string>

class UIView;
class UIBarButtonItem;

class UINavigationItem {
 public:
  std::string title;
  std::shared_ptr<UIView> titleView;
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem;
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem;
  std::shared_ptr<UIBarButtonItem> backBarButtonItem;
  bool hidesBackButton = false;
};
