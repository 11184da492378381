#pragma once
// A class task card (nib "KpTaskCell", reuse id "KpTaskCell", 210 x 181): picture, title, date.
#include <memory>

#include "uikit/UICollectionViewCell.h"

class UIImageView;
class UILabel;

class KpTaskCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(KpTaskCell)

  std::shared_ptr<UILabel> taskTitleLbl;
  std::shared_ptr<UILabel> dateTimeLbl;
  std::shared_ptr<UIImageView> taskImgView;

  static void registerNib();
};
