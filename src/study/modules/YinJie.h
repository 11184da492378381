#pragma once
// A syllable view from the nib "YinJie": the syllable's name, a button carrying its audio and a
// line under them. No screen shows it.
#include <memory>

#include "foundation/ObjectClass.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

class YinJie : public UIView {
 public:
  OBJECT_CLASS(YinJie)
  using UIView::UIView;

  std::weak_ptr<UILabel> name;
  std::weak_ptr<UIButton> url;
  std::weak_ptr<UIView> line;

  // The first top-level object of the nib named like the class.
  static std::shared_ptr<YinJie> viewFromNIB();
  // Registers the nib "YinJie" (once).
  static void registerNib();
};
