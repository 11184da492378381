#pragma once
// An item of a navigation bar: a custom view, or a title or image that the bar shows as a button
// sending the item's action.
#include <memory>
#include <optional>
#include <string>

#include "uikit/UITargetAction.h"

class UIView;
class UIImage;
class UIColor;
class UIButton;

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class UIBarButtonSystemItem { Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6 };

class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
 public:
  using Action = UITargetAction<UIBarButtonItem>;
  UIBarButtonItem() = default;
  static std::shared_ptr<UIBarButtonItem> initWithCustomView(std::shared_ptr<UIView> view);
  static std::shared_ptr<UIBarButtonItem> initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                        std::optional<Action> action = std::nullopt);
  static std::shared_ptr<UIBarButtonItem> initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                                                        std::optional<Action> action = std::nullopt);
  static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItem(UIBarButtonSystemItem item,
                                                                      std::optional<Action> action = std::nullopt);

  std::string title;
  std::shared_ptr<UIImage> image;
  UIBarButtonItemStyle style = UIBarButtonItemStyle::Plain;
  std::shared_ptr<UIColor> tintColor;
  bool enabled = true;
  int tag = 0;
  std::optional<Action> action;
  std::shared_ptr<UIView> customView() const { return customView_; }
  void setCustomView(std::shared_ptr<UIView> v) { customView_ = std::move(v); button_.reset(); }

  // The view the bar shows: the custom view, or a button made from title/image (made once).
  std::shared_ptr<UIView> barView();
  // Sends the action (what a tap on a title/image item does).
  void sendAction();

 private:
  std::shared_ptr<UIView> customView_;
  std::shared_ptr<UIButton> button_;
};
