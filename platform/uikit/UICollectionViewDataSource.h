/*
 * Declares the calls a collection view makes for item counts and cells; only the section count has
 * a default.
 */
#pragma once
// Where a collection view gets its items.
#include <memory>

#include "uikit/NSIndexPath.h"
#include "uikit/UICollectionViewCell.h"

class UICollectionView;

class UICollectionViewDataSource {
 public:
  virtual ~UICollectionViewDataSource() = default;
  // With this default, a source that answers only the two required methods shows a single section.
  virtual long numberOfSectionsInCollectionView(const std::shared_ptr<UICollectionView>& collectionView) {
    (void)collectionView;
    return 1;
  }
  virtual long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>& collectionView, long section) = 0;
  virtual std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(
      const std::shared_ptr<UICollectionView>& collectionView, const NSIndexPath& indexPath) = 0;
};
