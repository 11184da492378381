#pragma once
// What the word, spelling, "other", sentence and dictation pages share: whether an audio text can
// be played, the two screens they open through the screen slots (the video player, pushed without
// animation with the bottom bar hidden; test training on an item, pushed animated), and what a
// page without words says.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "quartz/CGGeometry.h"

class UILabel;
class UIViewController;

class KpExerciseLinks {
 public:
  // An http or https URL; any other text is no audio.
  static bool isPlayableAudio(const std::string& text);
  // Opens the video player on the video; false when nothing could be pushed.
  static bool pushVideo(const std::shared_ptr<UIViewController>& opener, const std::string& videoId);
  // Opens test training with these arguments (the slot's, named like the screen's properties).
  static bool pushTraining(const std::shared_ptr<UIViewController>& opener, const Value& args);
  // Pushes `screen` over the page, only while the screen holding the page (the page itself, or
  // the player it is a child of) is the top of its stack: a reply that comes after the pupil left
  // opens nothing. False when nothing was pushed.
  static bool pushWhileOnTop(const std::shared_ptr<UIViewController>& page,
                             const std::shared_ptr<UIViewController>& screen, bool animated);

  // A page whose item holds no words shows this, and its button toasts it.
  static constexpr const char* kNothingToPractise = "暂无可练习的内容";
  static std::shared_ptr<UILabel> nothingToPractiseLabel(CGRect frame);
};
