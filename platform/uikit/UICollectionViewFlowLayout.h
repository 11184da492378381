#pragma once
// Items in lines: a vertical flow fills rows left to right and wraps downwards; a horizontal
// flow fills columns top to bottom and wraps rightwards. Full lines spread their spare room
// between the items; the last line keeps the minimum spacing. Sizes, insets and spacings come
// from the collection view's flow delegate where it answers, else from these properties.
#include <vector>

#include "foundation/ObjectClass.h"
#include "uikit/UICollectionViewLayout.h"

enum class UICollectionViewScrollDirection { Vertical = 0, Horizontal = 1 };

class UICollectionViewFlowLayout : public UICollectionViewLayout {
 public:
  OBJECT_CLASS(UICollectionViewFlowLayout)

  CGSize itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  UIEdgeInsets sectionInset{};
  UICollectionViewScrollDirection scrollDirection = UICollectionViewScrollDirection::Vertical;

  void prepareLayout() override;
  CGSize collectionViewContentSize() const override { return contentSize_; }
  std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(CGRect rect) override;
  std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) override;

 private:
  std::vector<std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>>> items_;
  CGSize contentSize_{};
};
