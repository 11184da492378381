#pragma once
// What a collection view tells its delegate when the user selects items. Optional methods.
#include <memory>

#include "uikit/NSIndexPath.h"
#include "uikit/UIScrollViewDelegate.h"

class UICollectionView;

class UICollectionViewDelegate : public virtual UIScrollViewDelegate {
 public:
  virtual bool collectionView_shouldSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& ip) {
    (void)cv, (void)ip;
    return true;
  }
  virtual void collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& ip) {
    (void)cv, (void)ip;
  }
  virtual void collectionView_didDeselectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& ip) {
    (void)cv, (void)ip;
  }
};
