/*
 * Gives the view a text label, made on first request and kept at the view's bounds on each layout;
 * a view never asked for its label has none.
 */
#include "uikit/UITableViewHeaderFooterView.h"

#include "uikit/UILabel.h"

UITableViewHeaderFooterView::UITableViewHeaderFooterView() : UIView(CGRectZero) {}

UITableViewHeaderFooterView::UITableViewHeaderFooterView(std::string reuseIdentifier)
    : UIView(CGRectZero), reuseIdentifier_(std::move(reuseIdentifier)) {}

std::shared_ptr<UILabel> UITableViewHeaderFooterView::textLabel() {
  if (!textLabel_) {
    textLabel_ = UILabel::create(bounds());
    addSubview(textLabel_);
  }
  return textLabel_;
}

void UITableViewHeaderFooterView::layoutSubviews() {
  UIView::layoutSubviews();
  if (textLabel_) textLabel_->setFrame(bounds());
}
