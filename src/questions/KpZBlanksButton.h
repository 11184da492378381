#pragma once
// The OK button of one fill-in row of a test page, carrying its question. The record lives in
// the screen's test, which outlives its pages.
#include "exam/KpZTestTrain.h"
#include "uikit/UIButton.h"

class KpZBlanksButton : public UIButton {
 public:
  OBJECT_CLASS(KpZBlanksButton)
  using UIButton::UIButton;

  const KpZTestTrainQuestion* questionlist = nullptr;
};
