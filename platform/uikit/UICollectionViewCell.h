#pragma once
// One item of a collection view: a content view for the item's own subviews, background views
// for the normal and selected looks, selected and highlighted states. A cell that comes back
// from the reuse pool keeps everything that was added to it.
#include <memory>
#include <string>

#include "uikit/UIView.h"

class UICollectionViewLayoutAttributes;
class UICollectionView;

class UICollectionViewCell : public UIView {
 public:
  UICollectionViewCell();
  explicit UICollectionViewCell(CGRect frame);
  OBJECT_CLASS(UICollectionViewCell)

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  virtual void prepareForReuse() {}
  // Takes the frame, transform, alpha and visibility the layout gives.
  virtual void applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes);

  // Made on first use (not from a constructor); fills the cell.
  std::shared_ptr<UIView> contentView();
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<UIView> v);
  std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<UIView> v);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);

  void layoutSubviews() override;

 private:
  void updateLook();
  std::shared_ptr<UIView> content_;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<UIView> selectedBackgroundView_;
  std::string reuseIdentifier_;
  bool selected_ = false;
  bool highlighted_ = false;
};
