#pragma once
// A class task card (nib "KpTaskCell", reuse id "KpTaskCell", 210 x 181): picture, title, date.
// The title shows whole: it takes the lines its box holds, breaking between Chinese characters
// and between words, and a smaller font where they do not do.
#include <memory>
#include <string>

#include "uikit/UICollectionViewCell.h"

class UIFont;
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
  // Shows a task's title whole in the title's box (from the card's own font, however a reused
  // card shrank it before).
  void setTitle(const std::string& title);

 private:
  std::shared_ptr<UIFont> titleFont_;  // the title's font as the nib gives it
};
