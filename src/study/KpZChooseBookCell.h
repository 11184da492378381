#pragma once
// A collection-view cell class of the textbook choice that no screen uses.
#include "uikit/UICollectionViewCell.h"

class KpZChooseBookCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  std::string className() const override { return "KpZChooseBookCell"; }
  void awakeFromNib() {}
};
