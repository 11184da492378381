/*
 * Helpers the exercise pages share: an http(s) check for audio text, pushes through named screen
 * slots, and a label factory for pages without words. Each push helper returns false, pushing
 * nothing, when the opener has no navigation controller or the slot builds no screen.
 */
#include "study/modules/KpExerciseLinks.h"

#include <cctype>

#include "support/KpScreenSlots.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"

bool KpExerciseLinks::isPlayableAudio(const std::string& text) {
  const auto scheme = text.find("://");
  if (scheme == std::string::npos || scheme + 3 >= text.size()) return false;
  std::string s = text.substr(0, scheme);
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s == "http" || s == "https";
}

bool KpExerciseLinks::pushVideo(const std::shared_ptr<UIViewController>& opener, const std::string& videoId) {
  auto nav = opener ? opener->navigationController() : nullptr;
  if (!nav) return false;
  // The player is given an empty title.
  auto player = KpScreenSlots::make("DWCustomPlayerViewController", Value{{"videoId", videoId}, {"videoTitle", ""}});
  if (!player) return false;
  player->hidesBottomBarWhenPushed = true;
  nav->pushViewController(player, false);
  return true;
}

bool KpExerciseLinks::pushWhileOnTop(const std::shared_ptr<UIViewController>& page,
                                     const std::shared_ptr<UIViewController>& screen, bool animated) {
  auto nav = page ? page->navigationController() : nullptr;
  if (!nav || !screen) return false;
  std::shared_ptr<UIViewController> holder = page;
  while (holder->parentViewController() && holder->parentViewController() != nav) holder = holder->parentViewController();
  // If the pupil already left, another screen is on top and the push is skipped.
  if (nav->topViewController() != holder) return false;
  nav->pushViewController(screen, animated);
  return true;
}

bool KpExerciseLinks::pushTraining(const std::shared_ptr<UIViewController>& opener, const Value& args) {
  auto nav = opener ? opener->navigationController() : nullptr;
  if (!nav) return false;
  auto training = KpScreenSlots::make("KpZTrainingViewController", args);
  if (!training) return false;
  nav->pushViewController(training, true);
  return true;
}

std::shared_ptr<UILabel> KpExerciseLinks::nothingToPractiseLabel(CGRect frame) {
  auto label = UILabel::create(frame);
  label->setText(kNothingToPractise);
  label->setTextAlignment(NSTextAlignment::Center);
  label->setFont(UIFont::systemFontOfSize(15));
  label->setNumberOfLines(0);
  return label;
}
