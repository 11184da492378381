/*
 * Builds the cell's view stack: the content view on first request, the background view at the
 * bottom, and the selected background view above it only while the cell is selected or
 * highlighted. Every state or view setter ends in updateLook, and layoutSubviews keeps the three
 * views at the cell's bounds.
 */
#include "uikit/UICollectionViewCell.h"

#include "uikit/UICollectionViewLayoutAttributes.h"
#include "uikit/UIColor.h"

UICollectionViewCell::UICollectionViewCell() : UICollectionViewCell(CGRectZero) {}
UICollectionViewCell::UICollectionViewCell(CGRect frame) : UIView(frame) {}

std::shared_ptr<UIView> UICollectionViewCell::contentView() {
  if (!content_) {
    content_ = UIView::create(bounds());
    content_->setBackgroundColor(UIColor::clearColor());
    addSubview(content_);
  }
  return content_;
}

void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 puts it beneath every other subview.
    insertSubview(backgroundView_, 0);
  }
  updateLook();
}

void UICollectionViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> v) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(v);
  updateLook();
}

void UICollectionViewCell::updateLook() {
  if (!selectedBackgroundView_) return;
  bool show = selected_ || highlighted_;
  if (!show) {
    selectedBackgroundView_->removeFromSuperview();
  } else if (selectedBackgroundView_->superview().get() != this) {
    selectedBackgroundView_->setFrame(bounds());
    // Goes at index 1 above a background view, else at 0, so it covers the background yet stays
    // under the content.
    insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  }
}

void UICollectionViewCell::setSelected(bool s) {
  selected_ = s;
  updateLook();
}

void UICollectionViewCell::setHighlighted(bool h) {
  highlighted_ = h;
  updateLook();
}

void UICollectionViewCell::applyLayoutAttributes(const UICollectionViewLayoutAttributes& a) {
  // A reused cell may still carry its last item's transform; clearing it first lets the frame be
  // set on an untransformed view.
  setTransform(CGAffineTransformIdentity);
  setFrame(a.frame);
  setTransform(a.transform);
  setAlpha(a.alpha);
  setHidden(a.hidden);
}

void UICollectionViewCell::layoutSubviews() {
  CGRect b = bounds();
  if (content_) content_->setFrame(b);
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}
