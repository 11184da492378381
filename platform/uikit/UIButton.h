#pragma once
// A control with a title, an image (left of the title) and a background image, each per state
// (normal, highlighted, selected, disabled; an unset state falls back to normal).
#include <map>
#include <optional>

#include "uikit/NSAttributedString.h"

#include "uikit/UIControl.h"

class UILabel;
class UIImageView;
class UIImage;
class UIColor;
class UIFont;

enum class UIButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class UIButton : public UIControl {
 public:
  UIButton();
  explicit UIButton(CGRect frame);
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
  OBJECT_CLASS(UIButton)
  void drawRect(CGRect rect) override;

  UIButtonType buttonType() const { return type_; }
  // For subclasses made with make_shared: the type the platform's buttonWithType would give.
  void setButtonType(UIButtonType t);

  void setTitle(const std::string& title, UIControlState state);
  void setTitleColor(std::shared_ptr<UIColor> color, UIControlState state);
  void setImage(std::shared_ptr<UIImage> image, UIControlState state);
  void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
  void setAttributedTitle(std::shared_ptr<NSAttributedString> title, UIControlState state);
  // What was set for exactly that state (null/empty when unset).
  std::string titleForState(UIControlState state) const;
  std::shared_ptr<UIColor> titleColorForState(UIControlState state) const;
  std::shared_ptr<UIImage> imageForState(UIControlState state) const;
  std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

  // What the current state shows, with the fallback to normal.
  std::string currentTitle() const;
  std::shared_ptr<UIColor> currentTitleColor() const;
  std::shared_ptr<UIImage> currentImage() const;
  std::shared_ptr<UIImage> currentBackgroundImage() const;
  std::shared_ptr<NSAttributedString> currentAttributedTitle() const;

  // Subviews that show the title and image (made on first use). The background image is drawn
  // as the button's own content, in backgroundRectForBounds.
  std::shared_ptr<UILabel> titleLabel();
  std::shared_ptr<UIImageView> imageView();

  UIEdgeInsets contentEdgeInsets;
  UIEdgeInsets titleEdgeInsets;
  UIEdgeInsets imageEdgeInsets;
  bool adjustsImageWhenHighlighted = true;
  bool adjustsImageWhenDisabled = true;
  bool showsTouchWhenHighlighted = false;

  // Rectangles of the parts in the bounds.
  CGRect backgroundRectForBounds(CGRect bounds) const;
  CGRect imageRectForContentRect(CGRect content) const;
  CGRect titleRectForContentRect(CGRect content) const;

  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override;
  std::string visibleText() const override { return currentTitle(); }
  std::shared_ptr<UIImage> visibleImage() const override;

 protected:
  void stateChanged() override;
  // A system button's title takes the tint unless a title colour was set.
  void tintColorDidChange() override;

 private:
  struct StateContent {
    std::optional<std::string> title;
    std::shared_ptr<NSAttributedString> attributedTitle;
    std::shared_ptr<UIColor> titleColor;
    std::shared_ptr<UIImage> image;
    std::shared_ptr<UIImage> backgroundImage;
  };
  template <class F>
  auto lookup(F field) const;
  void refresh();
  CGSize titleSize() const;

  UIButtonType type_ = UIButtonType::Custom;
  std::map<UIControlState, StateContent> content_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
};
