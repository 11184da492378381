/*
 * Lets a flow delegate override the item size per index path and the inset and both spacings per
 * section. The flow layout asks each method with itself passed by reference and falls back to its
 * own property whenever nullopt comes back.
 */
#pragma once
// Per-item and per-section answers for a flow layout; nullopt (the default) means "use the
// layout's own property".
#include <optional>

#include "quartz/CGGeometry.h"
#include "uikit/UICollectionViewDelegate.h"

class UICollectionViewLayout;

class UICollectionViewDelegateFlowLayout : public virtual UICollectionViewDelegate {
 public:
  // Asked once per item on each prepareLayout, before lines are built; sizes may differ, and a
  // line is as thick as its thickest item.
  virtual std::optional<CGSize> collectionView_sizeForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                      UICollectionViewLayout& layout, const NSIndexPath& ip) {
    (void)cv, (void)layout, (void)ip;
    return std::nullopt;
  }
  virtual std::optional<UIEdgeInsets> collectionView_insetForSectionAtIndex(const std::shared_ptr<UICollectionView>& cv,
                                                                            UICollectionViewLayout& layout, long section) {
    (void)cv, (void)layout, (void)section;
    return std::nullopt;
  }
  // Line spacing is the gap between lines in the scrolling direction; interitem spacing is the
  // least gap within a line.
  virtual std::optional<double> collectionView_minimumLineSpacingForSectionAtIndex(const std::shared_ptr<UICollectionView>& cv,
                                                                                   UICollectionViewLayout& layout, long section) {
    (void)cv, (void)layout, (void)section;
    return std::nullopt;
  }
  virtual std::optional<double> collectionView_minimumInteritemSpacingForSectionAtIndex(
      const std::shared_ptr<UICollectionView>& cv, UICollectionViewLayout& layout, long section) {
    (void)cv, (void)layout, (void)section;
    return std::nullopt;
  }
};
