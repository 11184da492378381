#pragma once
// One answered dictation word: its number, the pupil's answer on an underline, a mark ("error"
// until the caller sets "dui"), and the accepted answer with its analysis as red text in a
// frame image. The view only builds its parts (`makeview`, laid out by the view's width at that
// moment); callers fill the texts and set the heights of `analysis`, `kuang` and the view. The
// dictation result screen and the wrong-question browser use it.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIView.h"

class UIImageView;
class UILabel;

class resultView : public UIView {
 public:
  OBJECT_CLASS(resultView)
  using UIView::UIView;

  // Each points at a subview that `makeview` made (the view keeps them).
  std::weak_ptr<UILabel> num;
  std::weak_ptr<UILabel> myanswer;
  std::weak_ptr<UIImageView> judge;
  std::weak_ptr<UIImageView> kuang;
  std::weak_ptr<UILabel> analysis;

  void makeview();

  // The analysis text as both callers colour it: all red at size 15 but its first six
  // characters (the "正确答案: " caption) and the three characters "解析:" that stand just
  // before the last `analysisLength` UTF-16 units, which are black.
  static std::shared_ptr<NSAttributedString> answerText(const std::string& text, std::size_t analysisLength);
  // The height the attributed text needs within `width` and a height of 1000, wrapping by words.
  static double textHeight(const NSAttributedString& text, double width);
};
