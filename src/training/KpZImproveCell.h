#pragma once
#include "foundation/ObjectClass.h"
// A weak knowledge point of a result (nib "KpZImproveCell", 55 high): its name, "错题" opens
// its wrong questions and "视频" its videos.
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpZImproveCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZImproveCell)

  std::shared_ptr<UILabel> contentLabel;
  std::shared_ptr<UIButton> rightButton;
  std::shared_ptr<UIButton> playButton;

  static void registerNib();
};
