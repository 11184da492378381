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
  using UIButton::UIButton;
  static std::shared_ptr<QuestionDragButton> create(CGRect frame = {}) { return std::make_shared<QuestionDragButton>(frame); }
  std::string className() const override { return "QuestionDragButton"; }

  std::weak_ptr<UILabel> destinarylabel;  // the question text whose markers take the chip
  const KpZTestTrainQuestionAnwser* answer = nullptr;
  const std::vector<KpZTestTrainQuestionAnwser>* anserlistarray = nullptr;
  const KpZTestTrainQuestion* question = nullptr;
};

class KpZBlanksButton : public UIButton {
 public:
  using UIButton::UIButton;
  static std::shared_ptr<KpZBlanksButton> create(CGRect frame = {}) { return std::make_shared<KpZBlanksButton>(frame); }
  std::string className() const override { return "KpZBlanksButton"; }

  const KpZTestTrainQuestion* questionlist = nullptr;
};
