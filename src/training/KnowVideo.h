#pragma once
#include "foundation/ObjectClass.h"
// A knowledge point's video in the video grid (nib "KnowVideo"): the picture "videoButton2"
// over "视频". The button takes no touches, so a tap anywhere selects the cell.
#include "uikit/UIButton.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UILabel.h"

class KnowVideo : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  OBJECT_CLASS(KnowVideo)

  std::shared_ptr<UILabel> LB;
  std::shared_ptr<UIButton> Btn;

  static void registerNib();
};
