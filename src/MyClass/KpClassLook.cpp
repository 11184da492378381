/*
 * Factory helpers for the class screens that style titles, labels, pill buttons and card
 * backgrounds. Each call returns a new view, or in the case of `card` the content view, for the
 * caller to place.
 */
#include "MyClass/KpClassLook.h"

#include "uikit/UIButton.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

std::shared_ptr<UIView> KpClassLook::card(const std::shared_ptr<UIView>& cell, const std::string& picture) {
  std::shared_ptr<UIView> content = cell;
  // Collection and table cells take the picture and content in their content view. Any other view
  // takes them itself.
  if (auto c = std::dynamic_pointer_cast<UICollectionViewCell>(cell)) content = c->contentView();
  if (auto c = std::dynamic_pointer_cast<UITableViewCell>(cell)) content = c->contentView();
  // The picture's frame is taken from the cell's bounds at the time of the call.
  auto back = UIImageView::create(cell->bounds());
  back->setImage(UIImage::imageNamed(picture));
  content->addSubview(back);
  return content;
}

std::shared_ptr<UILabel> KpClassLook::title(CGRect frame) {
  auto l = UILabel::create(frame);
  l->setFont(UIFont::boldSystemFontOfSize(17));
  l->setTextColor(UIColor::colorWithRed(0.35, 0.22, 0.1, 1));
  l->setTextAlignment(NSTextAlignment::Center);
  return l;
}

std::shared_ptr<UILabel> KpClassLook::label(CGRect frame, double size) {
  auto l = UILabel::create(frame);
  l->setFont(UIFont::systemFontOfSize(size));
  l->setTextColor(UIColor::colorWithRed(0.25, 0.25, 0.3, 1));
  return l;
}

std::shared_ptr<UIButton> KpClassLook::button(const std::string& title, CGRect frame) {
  auto b = UIButton::buttonWithType(UIButtonType::Custom);
  b->setFrame(frame);
  b->setBackgroundImage(UIImage::imageNamed("classBtn"), UIControlStateNormal);
  b->setTitle(title, UIControlStateNormal);
  b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  // The title uses a 14-point system font over the "classBtn" background image.
  b->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  return b;
}
