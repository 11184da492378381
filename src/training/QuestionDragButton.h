#pragma once
// Answer controls of a test page that carry their question: a draggable answer chip of a drag
// question, and the OK button of one fill-in row. The records live in the screen's test, which
// outlives its pages.
#include <memory>

#include "training/KpZTestTrain.h"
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

class KpZBlanksButton : public UIButton {
 public:
  OBJECT_CLASS(KpZBlanksButton)
  using UIButton::UIButton;

  const KpZTestTrainQuestion* questionlist = nullptr;
};
