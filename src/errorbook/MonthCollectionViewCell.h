#pragma once
// A month button of the learning statistics (nib "MonthCollectionViewCell", reuse identifier
// "monthcell"): the month's name over a picture whose highlighted form marks the chosen month.
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

class MonthCollectionViewCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(MonthCollectionViewCell)
  static void registerNib();

  std::shared_ptr<UILabel> monthname;
  std::shared_ptr<UIImageView> bgimg;
};
