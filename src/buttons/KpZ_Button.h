#pragma once
// A button that carries a few extra values for its action to read from the sender: a second
// integer tag, texts for exam question, video, audio and video type, a weak image view and the
// account screens' code type.
#include <memory>
#include <string>

#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"

class KpZ_Button : public UIButton {
 public:
  using UIButton::UIButton;
  // buttonWithType: with the custom type.
  static std::shared_ptr<KpZ_Button> buttonWithType(UIButtonType type);
  OBJECT_CLASS(KpZ_Button)

  int newTag = 0;
  std::string studentExaminationQuestionId;
  std::string video;
  std::string audio;
  std::string videoType;
  std::weak_ptr<UIImageView> bgview;
  std::string registType;
};
