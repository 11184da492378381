#pragma once
// A cover flow: the items of one section in a single horizontal row, the first and the last
// able to reach the middle of the collection view. The item in the middle is shown full size;
// the others shrink and fade with their distance from the middle, and a drag comes to rest with
// an item in the middle. Item size and spacing are the flow layout's (`itemSize`,
// `minimumLineSpacing`); the insets are worked out from the collection view's size.
#include "uikit/UICollectionViewFlowLayout.h"

class CoverFlowLayout : public UICollectionViewFlowLayout {
 public:
  OBJECT_CLASS(CoverFlowLayout)

  CoverFlowLayout();

  // The scale and alpha of an item one item-pitch (or more) from the middle.
  double minimumScale = 0.8;
  double minimumAlpha = 0.6;

  void prepareLayout() override;
  std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(CGRect rect) override;
  std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) override;
  // The shading follows the offset at every query, so a scroll keeps the prepared frames; only
  // a new size moves the items.
  bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) override { return !(newBounds.size == preparedSize_); }
  CGPoint targetContentOffsetForProposedContentOffset(CGPoint proposed, CGPoint velocity) override;

  // The content offset that puts item `index` in the middle.
  double offsetForItem(long index) const;

 private:
  void shade(UICollectionViewLayoutAttributes& a) const;
  double pitch() const { return itemSize.width + minimumLineSpacing; }
  CGSize preparedSize_{};
};
