/*
 * Clears valid_ and, while a collection view remains, requests its relayout.
 */
#include "uikit/UICollectionViewLayout.h"

#include "uikit/UICollectionView.h"

void UICollectionViewLayout::invalidateLayout() {
  valid_ = false;
  if (auto cv = collectionView()) cv->setNeedsLayout();
}
