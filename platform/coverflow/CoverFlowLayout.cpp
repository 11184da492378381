/*
 * Lays out one horizontal row of items so that each item can be scrolled to the centre, where it
 * is drawn full size, with others scaled and faded by their distance. prepareLayout turns the
 * collection view's bounds into insets before the flow layout computes frames. Both attribute
 * queries shade copies of the flow layout's results against the current content offset.
 * targetContentOffsetForProposedContentOffset snaps a drag to a whole number of pitches.
 * preparedSize_ records the size the insets were made for.
 */
#include "coverflow/CoverFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "uikit/UICollectionView.h"

CoverFlowLayout::CoverFlowLayout() {
  scrollDirection = UICollectionViewScrollDirection::Horizontal;
  minimumLineSpacing = 10;
  minimumInteritemSpacing = 10000;  // never a second item in a column
}

void CoverFlowLayout::prepareLayout() {
  if (auto cv = collectionView()) {
    const CGSize b = cv->bounds().size;
    preparedSize_ = b;
    // Half the spare width goes on each side so the first and last items can sit in the middle:
    // bounds 320 wide and items 200 wide give 60 each side. A view narrower than an item gives 0.
    const double side = std::max(0.0, (b.width - itemSize.width) / 2);
    const double top = std::max(0.0, (b.height - itemSize.height) / 2);
    // The bottom inset takes the height the top did not, so top, item and bottom add up to the
    // bounds height when the item fits.
    sectionInset = {top, side, std::max(0.0, b.height - itemSize.height - top), side};
  }
  UICollectionViewFlowLayout::prepareLayout();
}

void CoverFlowLayout::shade(UICollectionViewLayoutAttributes& a) const {
  auto cv = collectionView();
  if (!cv || pitch() <= 0) return;
  const double middle = cv->contentOffset().x + cv->bounds().size.width / 2;
  // Distance from the middle in pitches, capped at 1. With width 200 and spacing 10 the pitch is
  // 210; a centre 105 points off gives d 0.5, then scale 0.9, alpha 0.8 and zIndex 50 with the
  // defaults.
  const double d = std::min(1.0, std::abs(a.center().x - middle) / pitch());
  const double scale = 1 - (1 - minimumScale) * d;
  a.transform = CGAffineTransformMakeScale(scale, scale);
  a.alpha = 1 - (1 - minimumAlpha) * d;
  // The centred item gets 100 and any item a pitch or more away gets 0, so nearer items draw above
  // farther ones.
  a.zIndex = static_cast<int>(std::lround((1 - d) * 100));
}

std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> CoverFlowLayout::layoutAttributesForElementsInRect(CGRect rect) {
  std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> out;
  for (const auto& a : UICollectionViewFlowLayout::layoutAttributesForElementsInRect(rect)) {
    // Shades a copy so the attributes the flow layout returned keep their unshaded values.
    auto copy = a->copy();
    shade(*copy);
    out.push_back(copy);
  }
  return out;
}

std::shared_ptr<UICollectionViewLayoutAttributes> CoverFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) {
  auto a = UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(ip);
  if (!a) return a;
  auto copy = a->copy();
  shade(*copy);
  return copy;
}

// Item 0 needs offset 0 because the left inset already puts it in the middle; each later item is
// one pitch further.
double CoverFlowLayout::offsetForItem(long index) const { return static_cast<double>(index) * pitch(); }

CGPoint CoverFlowLayout::targetContentOffsetForProposedContentOffset(CGPoint proposed, CGPoint) {
  auto cv = collectionView();
  if (!cv || pitch() <= 0) return proposed;
  const long count = cv->numberOfSections() > 0 ? cv->numberOfItemsInSection(0) : 0;
  // Rounds to the nearest item and clamps to the item range: x 530 with pitch 210 is 2.52, so item
  // 3 if there are four or more items, else the last.
  const long index = std::clamp<long>(std::lround(proposed.x / pitch()), 0, std::max<long>(0, count - 1));
  return {offsetForItem(index), proposed.y};
}
