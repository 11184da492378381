/*
 * Computes every item's frame in one pass at prepareLayout and keeps them per section in items_,
 * so the two queries only filter or index the stored attributes and hand out copies. Sections
 * stack in the scrolling direction with their insets; within a section, items are packed greedily
 * into lines, full lines are justified, and each item is centred across its line's thickness.
 */
#include "uikit/UICollectionViewFlowLayout.h"

#include <algorithm>

#include "uikit/UICollectionView.h"

void UICollectionViewFlowLayout::prepareLayout() {
  items_.clear();
  // Cleared first so a layout without a collection view reports no items and a zero content size.
  contentSize_ = {};
  auto cv = collectionView();
  if (!cv) return;
  auto fd = cv->flowDelegate();
  bool vertical = scrollDirection == UICollectionViewScrollDirection::Vertical;
  CGSize bounds = cv->bounds().size;
  // "Along" is the direction lines fill in (across the scrolling), "down" the scrolling one.
  double extent = vertical ? bounds.width : bounds.height;
  double down = 0;
  long sections = cv->numberOfSections();
  for (long s = 0; s < sections; ++s) {
    UIEdgeInsets inset = sectionInset;
    double lineSpacing = minimumLineSpacing, itemSpacing = minimumInteritemSpacing;
    if (fd) {
      if (auto v = fd->collectionView_insetForSectionAtIndex(cv, *this, s)) inset = *v;
      if (auto v = fd->collectionView_minimumLineSpacingForSectionAtIndex(cv, *this, s)) lineSpacing = *v;
      if (auto v = fd->collectionView_minimumInteritemSpacingForSectionAtIndex(cv, *this, s)) itemSpacing = *v;
    }
    double startAlong = vertical ? inset.left : inset.top;
    double endInset = vertical ? inset.right : inset.bottom;
    // Clamped at zero, so insets wider than the view still leave one item per line.
    double available = std::max(0.0, extent - startAlong - endInset);
    down += vertical ? inset.top : inset.left;
    long n = cv->numberOfItemsInSection(s);
    std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> section;
    std::vector<CGSize> sizes;
    for (long i = 0; i < n; ++i) {
      CGSize size = itemSize;
      if (fd) {
        if (auto v = fd->collectionView_sizeForItemAtIndexPath(cv, *this, NSIndexPath(s, i))) size = *v;
      }
      sizes.push_back(size);
    }
    long i = 0;
    bool firstLine = true;
    while (i < n) {
      // Gather one line.
      long start = i;
      double used = 0;
      double thickness = 0;
      while (i < n) {
        double len = vertical ? sizes[static_cast<std::size_t>(i)].width : sizes[static_cast<std::size_t>(i)].height;
        double need = (i == start) ? len : used + itemSpacing + len;
        // The first item of a line is always taken, even when longer than the room, so each line
        // holds at least one item and the loop always advances; the 1e-9 slack keeps exact fits
        // from breaking on rounding.
        if (i > start && need > available + 1e-9) break;
        used = need;
        thickness = std::max(thickness, vertical ? sizes[static_cast<std::size_t>(i)].height
                                                 : sizes[static_cast<std::size_t>(i)].width);
        ++i;
      }
      if (!firstLine) down += lineSpacing;
      firstLine = false;
      long count = i - start;
      bool last = i >= n;
      double spacing = itemSpacing;
      // Justifies full lines: with 300 available, three 80-wide items and spacing 10, used is 260,
      // lengths 240, and spacing becomes (300 - 240) / 2 = 30. The last line and single-item lines
      // keep itemSpacing.
      if (!last && count > 1) {
        double lengths = used - itemSpacing * static_cast<double>(count - 1);
        spacing = (available - lengths) / static_cast<double>(count - 1);
      }
      double along = startAlong;
      for (long k = start; k < i; ++k) {
        CGSize sz = sizes[static_cast<std::size_t>(k)];
        auto a = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(NSIndexPath(s, k));
        double len = vertical ? sz.width : sz.height;
        double thick = vertical ? sz.height : sz.width;
        // Centres shorter items across the line: a 40-high item in a 60-thick row sits 10 lower.
        double offset = (thickness - thick) / 2;
        a->frame = vertical ? CGRectMake(along, down + offset, sz.width, sz.height)
                            : CGRectMake(down + offset, along, sz.width, sz.height);
        along += len + spacing;
        section.push_back(a);
      }
      down += thickness;
    }
    down += vertical ? inset.bottom : inset.right;
    items_.push_back(std::move(section));
  }
  // The size across the scrolling is the view's own, so the content never extends that way.
  contentSize_ = vertical ? CGSize{bounds.width, down} : CGSize{down, bounds.height};
}

std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    CGRect rect) {
  std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> out;
  for (const auto& section : items_)
    for (const auto& a : section)
      if (CGRectIntersectsRect(a->frame, rect)) out.push_back(a->copy());
  return out;
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& ip) {
  // Out-of-range sections or items give null.
  if (ip.section() < 0 || ip.section() >= static_cast<long>(items_.size())) return nullptr;
  const auto& section = items_[static_cast<std::size_t>(ip.section())];
  if (ip.item() < 0 || ip.item() >= static_cast<long>(section.size())) return nullptr;
  return section[static_cast<std::size_t>(ip.item())]->copy();
}
