#pragma once
// Places the items of a collection view. Subclasses compute in prepareLayout and answer the
// content size and the attributes of the items in a rectangle. A layout that answers true to
// shouldInvalidateLayoutForBoundsChange is asked again on every scroll (a cover flow that scales
// the items near the centre), and may adjust where a drag comes to rest.
#include <memory>
#include <vector>

#include "uikit/UICollectionViewLayoutAttributes.h"

class UICollectionView;

class UICollectionViewLayout : public std::enable_shared_from_this<UICollectionViewLayout> {
 public:
  virtual ~UICollectionViewLayout() = default;

  std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }
  void setCollectionView(const std::shared_ptr<UICollectionView>& cv) { collectionView_ = cv; }

  virtual void prepareLayout() {}
  virtual CGSize collectionViewContentSize() const { return {}; }
  virtual std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(CGRect rect) {
    (void)rect;
    return {};
  }
  virtual std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) {
    (void)ip;
    return nullptr;
  }
  virtual bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) {
    (void)newBounds;
    return false;
  }
  // Where a drag released with `velocity` (content points per second) ends.
  virtual CGPoint targetContentOffsetForProposedContentOffset(CGPoint proposed, CGPoint velocity) {
    (void)velocity;
    return proposed;
  }
  // Marks the layout stale: the collection view prepares it again before the next use.
  virtual void invalidateLayout();
  bool isValid() const { return valid_; }
  void setValid(bool v) { valid_ = v; }

 private:
  std::weak_ptr<UICollectionView> collectionView_;
  bool valid_ = false;
};
