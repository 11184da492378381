/*
 * Holds one item's frame, transform, alpha, zIndex and visibility, with centre and size derived
 * from the frame.
 */
#pragma once
// Where and how one item of a collection view is shown.
#include <memory>

#include "quartz/CGGeometry.h"
#include "uikit/NSIndexPath.h"

class UICollectionViewLayoutAttributes {
 public:
  static std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForCellWithIndexPath(const NSIndexPath& ip) {
    auto a = std::make_shared<UICollectionViewLayoutAttributes>();
    a->indexPath = ip;
    return a;
  }
  // A member-wise copy, so layouts can hand out attributes that callers may change freely.
  std::shared_ptr<UICollectionViewLayoutAttributes> copy() const {
    return std::make_shared<UICollectionViewLayoutAttributes>(*this);
  }

  NSIndexPath indexPath;
  CGRect frame{};
  CGAffineTransform transform = CGAffineTransformIdentity;
  double alpha = 1;
  int zIndex = 0;
  bool hidden = false;

  CGPoint center() const { return {CGRectGetMidX(frame), CGRectGetMidY(frame)}; }
  void setCenter(CGPoint c) {
    frame.origin = {c.x - frame.size.width / 2, c.y - frame.size.height / 2};
  }
  CGSize size() const { return frame.size; }
  // Keeps the centre fixed: resizing a 10x10 frame at origin (0,0) to 20x20 moves its origin to
  // (-5,-5).
  void setSize(CGSize s) {
    CGPoint c = center();
    frame.size = s;
    setCenter(c);
  }
};
