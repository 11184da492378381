#pragma once
#include "foundation/ObjectClass.h"
// A collection-view cell class of the textbook choice that no screen uses.
#include "uikit/UICollectionViewCell.h"

class KpZChooseBookCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(KpZChooseBookCell)
  void awakeFromNib() {}
};
