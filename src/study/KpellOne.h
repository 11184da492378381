#pragma once
#include "foundation/ObjectClass.h"
// The study plan's cell of one plan owner (nib "KpellOne", reuse identifier "cell"): the owner's
// page goes into `MyView`.
#include <memory>

#include "uikit/UICollectionViewCell.h"

class KpellOne : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(KpellOne)
  void awakeFromNib() {}

  std::weak_ptr<UIView> MyView;

  static void registerNib();
};
