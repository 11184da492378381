#pragma once
// An answer chip of the writing page. It points at the answer it carries without owning it: the
// writing record owns its answers, and a chip whose record has gone carries none.
#include <memory>

#include "foundation/ObjectClass.h"
#include "study/KpWriteAnswerList.h"
#include "uikit/UIButton.h"

class DragButton : public UIButton {
 public:
  OBJECT_CLASS(DragButton)
  using UIButton::UIButton;
  static std::shared_ptr<DragButton> buttonWithType(UIButtonType type);

  std::shared_ptr<KpWriteAnswerList> answer() const { return answer_.lock(); }
  void setAnswer(const std::shared_ptr<KpWriteAnswerList>& answer) { answer_ = answer; }

 private:
  std::weak_ptr<KpWriteAnswerList> answer_;
};
