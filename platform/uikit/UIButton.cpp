/*
 * Keeps the content for each control state in a map: title, attributed title, title colour, image
 * and background image. It resolves what to show by trying the current state, then normal. Every
 * setter, state change and tint change calls refresh. refresh copies the resolved content into a
 * title label and an image view, which are made only when needed, then marks the button for layout
 * and display. layoutSubviews places the image and title inside the content rect. drawRect paints
 * only the background image.
 */
#include "uikit/UIButton.h"

#include <algorithm>
#include <cmath>

#include "paint/CairoPaint.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

UIButton::UIButton() : UIButton(CGRectZero) {}

UIButton::UIButton(CGRect frame) : UIControl(frame) {}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  auto b = std::make_shared<UIButton>();
  b->setButtonType(type);
  return b;
}

void UIButton::setButtonType(UIButtonType t) {
  type_ = t;
  refresh();
}

template <class F>
auto UIButton::lookup(F field) const {
  // The current state's own value, else the normal state's.
  using Result = decltype(field(std::declval<const StateContent&>()));
  // A value counts only if it tests true, so an empty optional or null pointer in the current
  // state falls through to normal; for example, a highlighted button with only a normal title
  // shows the normal title.
  for (UIControlState candidate : {state(), UIControlStateNormal}) {
    auto it = content_.find(candidate);
    if (it != content_.end()) {
      auto v = field(it->second);
      if (v) return v;
    }
  }
  // Neither state has a value: an empty optional or a null pointer.
  return Result{};
}

void UIButton::setTitle(const std::string& title, UIControlState state) {
  // operator[] creates the state's entry when it is absent; the entry's other fields stay unset,
  // so they still fall back to normal.
  content_[state].title = title;
  refresh();
}

void UIButton::setTitleColor(std::shared_ptr<UIColor> color, UIControlState state) {
  content_[state].titleColor = std::move(color);
  refresh();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
  content_[state].image = std::move(image);
  refresh();
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
  content_[state].backgroundImage = std::move(image);
  refresh();
}

void UIButton::setAttributedTitle(std::shared_ptr<NSAttributedString> title, UIControlState state) {
  content_[state].attributedTitle = std::move(title);
  refresh();
}

std::string UIButton::titleForState(UIControlState state) const {
  auto it = content_.find(state);
  // No fallback here: an unset state gives an empty string even when normal has a title.
  return it != content_.end() && it->second.title ? *it->second.title : std::string();
}
std::shared_ptr<UIColor> UIButton::titleColorForState(UIControlState state) const {
  auto it = content_.find(state);
  return it != content_.end() ? it->second.titleColor : nullptr;
}
std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
  auto it = content_.find(state);
  return it != content_.end() ? it->second.image : nullptr;
}
std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
  auto it = content_.find(state);
  return it != content_.end() ? it->second.backgroundImage : nullptr;
}

std::string UIButton::currentTitle() const {
  auto t = lookup([](const StateContent& c) { return c.title; });
  return t ? *t : std::string();
}

std::shared_ptr<UIColor> UIButton::currentTitleColor() const {
  auto c = lookup([](const StateContent& c) { return c.titleColor; });
  if (c) return c;
  // With no colour set, a system button takes the tint, or grey at white 0.5 when disabled; every
  // other type uses white.
  if (type_ == UIButtonType::System) return isEnabled() ? tintColor() : UIColor::colorWithWhite(0.5, 1);
  return UIColor::whiteColor();
}

std::shared_ptr<UIImage> UIButton::currentImage() const {
  return lookup([](const StateContent& c) { return c.image; });
}
std::shared_ptr<UIImage> UIButton::currentBackgroundImage() const {
  return lookup([](const StateContent& c) { return c.backgroundImage; });
}
std::shared_ptr<NSAttributedString> UIButton::currentAttributedTitle() const {
  return lookup([](const StateContent& c) { return c.attributedTitle; });
}

std::shared_ptr<UIImage> UIButton::visibleImage() const {
  auto img = currentImage();
  return img ? img : currentBackgroundImage();
}

std::shared_ptr<UILabel> UIButton::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = UILabel::create();
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
    titleLabel_->accessibilityIdentifier = "titleLabel";
    // The image view stays below the title whichever of the two is made first; imageView does the
    // mirror step.
    if (imageView_) insertSubviewAbove(titleLabel_, imageView_);
    else addSubview(titleLabel_);
    // titleLabel_ is already set, so the titleLabel call inside refresh is skipped and this does
    // not recurse.
    refresh();
  }
  return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
  if (!imageView_) {
    imageView_ = UIImageView::create();
    imageView_->accessibilityIdentifier = "imageView";
    if (titleLabel_) insertSubviewBelow(imageView_, titleLabel_);
    else addSubview(imageView_);
    refresh();
  }
  return imageView_;
}

void UIButton::stateChanged() {
  UIControl::stateChanged();
  refresh();
}

void UIButton::tintColorDidChange() { refresh(); }

void UIButton::refresh() {
  // Title and image are real subviews so the renderer and the driver see them; they are made
  // when something is there to show. The background image is the button's own content.
  auto title = currentTitle();
  auto attributed = currentAttributedTitle();
  // A label is made only once there is text; after that it stays and is hidden when the text goes
  // away.
  if ((!title.empty() || attributed) && !titleLabel_) titleLabel();
  if (titleLabel_) {
    // An attributed title takes precedence over the plain title.
    if (attributed) titleLabel_->setAttributedText(attributed);
    else titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setHidden(title.empty() && !attributed);
  }
  auto image = currentImage();
  if (image && !imageView_) imageView();
  if (imageView_) {
    imageView_->setImage(image);
    imageView_->setHidden(!image);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

CGRect UIButton::backgroundRectForBounds(CGRect bounds) const { return bounds; }

CGSize UIButton::titleSize() const {
  if (!titleLabel_ || titleLabel_->isHidden()) return {0, 0};
  return titleLabel_->sizeThatFits({0, 0});
}

CGRect UIButton::imageRectForContentRect(CGRect content) const {
  auto img = currentImage();
  // With no image, the result is a zero-size rect at the content's centre, so the title gets the
  // full width.
  if (!img) return {{CGRectGetMidX(content), CGRectGetMidY(content)}, {0, 0}};
  CGSize is = img->size();
  // The image is shrunk to fit the content; it is never grown.
  is.width = std::min(is.width, content.size.width);
  is.height = std::min(is.height, content.size.height);
  CGSize ts = titleSize();
  // Image and title are aligned as one group: the image plus as much title as fits beside it.
  // Example: content width 100, image 20, title 100 gives total 20 + min(100, 80) = 100, so a
  // centred group starts at the content's left edge.
  double total = is.width + std::min(ts.width, std::max(0.0, content.size.width - is.width));
  double x = content.origin.x;
  switch (contentHorizontalAlignment) {
    case UIControlContentHorizontalAlignment::Left: break;
    case UIControlContentHorizontalAlignment::Right: x = CGRectGetMaxX(content) - total; break;
    default: x = content.origin.x + (content.size.width - total) / 2; break;
  }
  double y = content.origin.y + (content.size.height - is.height) / 2;
  if (contentVerticalAlignment == UIControlContentVerticalAlignment::Top) y = content.origin.y;
  if (contentVerticalAlignment == UIControlContentVerticalAlignment::Bottom) y = CGRectGetMaxY(content) - is.height;
  CGRect r{{x, y}, is};
  // Edge insets move the rect; they do not shrink it. Left minus right gives the horizontal shift.
  r.origin.x += imageEdgeInsets.left - imageEdgeInsets.right;
  r.origin.y += imageEdgeInsets.top - imageEdgeInsets.bottom;
  return r;
}

CGRect UIButton::titleRectForContentRect(CGRect content) const {
  CGRect ir = imageRectForContentRect(content);
  CGSize ts = titleSize();
  double avail = std::max(0.0, content.size.width - ir.size.width);
  // A title of more lines than one wraps at the width beside the image (a one-line title measures
  // the same at any width and is cut as before).
  if (ts.width > avail && avail > 0) ts = titleLabel_->sizeThatFits({avail, 0});
  ts.width = std::min(ts.width, avail);
  ts.height = std::min(ts.height, content.size.height);
  // Undoing the image insets makes the title start at the image's unshifted right edge, so image
  // insets move only the image.
  double x = currentImage() ? CGRectGetMaxX(ir) - (imageEdgeInsets.left - imageEdgeInsets.right) : 0;
  if (!currentImage()) {
    switch (contentHorizontalAlignment) {
      case UIControlContentHorizontalAlignment::Left: x = content.origin.x; break;
      case UIControlContentHorizontalAlignment::Right: x = CGRectGetMaxX(content) - ts.width; break;
      default: x = content.origin.x + (content.size.width - ts.width) / 2; break;
    }
  }
  double y = content.origin.y + (content.size.height - ts.height) / 2;
  if (contentVerticalAlignment == UIControlContentVerticalAlignment::Top) y = content.origin.y;
  if (contentVerticalAlignment == UIControlContentVerticalAlignment::Bottom) y = CGRectGetMaxY(content) - ts.height;
  CGRect r{{x, y}, ts};
  r.origin.x += titleEdgeInsets.left - titleEdgeInsets.right;
  r.origin.y += titleEdgeInsets.top - titleEdgeInsets.bottom;
  return r;
}

void UIButton::layoutSubviews() {
  // The content rect is the bounds less contentEdgeInsets; both parts are placed inside it.
  CGRect content = UIEdgeInsetsInsetRect(bounds(), contentEdgeInsets);
  if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
  if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

CGSize UIButton::sizeThatFits(CGSize size) const {
  (void)size;
  // The proposed size is ignored. Width is image plus title side by side, height the taller of the
  // two, plus the content insets. Example: a 20x20 image and a 40x18 title with no insets give
  // 60x20.
  CGSize is = currentImage() ? currentImage()->size() : CGSize{0, 0};
  CGSize ts = titleSize();
  CGSize bs = currentBackgroundImage() ? currentBackgroundImage()->size() : CGSize{0, 0};
  double w = is.width + ts.width + contentEdgeInsets.left + contentEdgeInsets.right;
  double h = std::max(is.height, ts.height) + contentEdgeInsets.top + contentEdgeInsets.bottom;
  // A system button with nothing to show still measures 30 by 34.
  if (type_ == UIButtonType::System && w == 0 && h == 0) return {30, 34};
  // Never smaller than the background image, and rounded up to whole points.
  return {std::ceil(std::max(w, bs.width)), std::ceil(std::max(h, bs.height))};
}

void UIButton::drawRect(CGRect rect) {
  (void)rect;
  // Title and image are subviews; the button's own content is its background image.
  if (auto background = currentBackgroundImage()) {
    // A disabled button's background is drawn at half alpha, unless adjustsImageWhenDisabled is
    // off.
    double alpha = (!isEnabled() && adjustsImageWhenDisabled) ? 0.5 : 1;
    CairoPaint::drawImage(UIGraphicsGetCurrentContext(), background, backgroundRectForBounds(bounds()),
                          ImagePlacement::ScaleToFill, alpha);
  }
}
