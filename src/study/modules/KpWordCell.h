#pragma once
// A word-list row from the nib "KpWordCell": the word, its phonetic symbol, its syllables, its
// part of speech and a video button. No screen shows it; its selection is a plain cell's.
#include <memory>

#include "foundation/ObjectClass.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpWordCell : public UITableViewCell {
 public:
  OBJECT_CLASS(KpWordCell)
  using UITableViewCell::UITableViewCell;

  std::weak_ptr<UILabel> wordNameLabel;
  std::weak_ptr<UILabel> yinBiaoLabel;
  std::weak_ptr<UILabel> yunJieLabel;
  std::weak_ptr<UILabel> ciXingLabel;
  std::weak_ptr<UIButton> videoButton;

  // Registers the nib "KpWordCell" (once).
  static void registerNib();
};
