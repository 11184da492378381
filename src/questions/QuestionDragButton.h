#pragma once
// A draggable answer chip of a drag question on a test page, carrying its question. The records
// live in the screen's test, which outlives its pages.
#include <memory>

#include "exam/KpZTestTrain.h"
#include "uikit/UIButton.h"

class UILabel;

class QuestionDragButton : public UIButton {
 public:
  OBJECT_CLASS(QuestionDragButton)
  using UIButton::UIButton;

  std::weak_ptr<UILabel> destinarylabel;  // the question text whose markers take the chip
  const KpZTestTrainQuestionAnwser* answer = nullptr;
  const std::vector<KpZTestTrainQuestionAnwser>* anserlistarray = nullptr;
  const KpZTestTrainQuestion* question = nullptr;
};
