/*
 * Keeps two process-wide registries of builder functions: scenes keyed by storyboard name and then
 * identifier, and nibs keyed by name. UIStoryboard and UINib objects hold only a name and look up
 * their builder each time they instantiate, so a builder replaced later is still used.
 * storyboardWithName and nibWithName return null until something is registered under that name.
 */
#include "uikit/UIStoryboard.h"

#include "foundation/Log.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace {
// The maps are function-local statics built on first call, so registrations made from other files'
// static initializers find them ready whatever the initialization order.
std::map<std::string, std::map<std::string, UIStoryboard::SceneBuilder>>& scenes() {
  static std::map<std::string, std::map<std::string, UIStoryboard::SceneBuilder>> m;
  return m;
}
std::map<std::string, UINib::Builder>& nibs() {
  static std::map<std::string, UINib::Builder> m;
  return m;
}
// Reserved identifier that registerInitialScene stores under and instantiateInitialViewController
// looks up.
const std::string kInitial = "\x01initial";
}  // namespace

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(const std::string& name) {
  if (!scenes().count(name)) {
    NSLog("Could not find a storyboard named '" + name + "'");
    return nullptr;
  }
  return std::make_shared<UIStoryboard>(name);
}

void UIStoryboard::registerScene(const std::string& storyboard, const std::string& identifier, SceneBuilder builder) {
  scenes()[storyboard][identifier] = std::move(builder);
}

void UIStoryboard::registerInitialScene(const std::string& storyboard, SceneBuilder builder) {
  scenes()[storyboard][kInitial] = std::move(builder);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(const std::string& identifier) const {
  // operator[] adds an empty board for name_ if none exists; an empty builder counts as missing.
  auto& board = scenes()[name_];
  auto it = board.find(identifier);
  if (it == board.end() || !it->second) {
    NSLog("Storyboard '" + name_ + "' has no view controller with the identifier '" + identifier + "'");
    return nullptr;
  }
  return it->second();
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() const {
  return instantiateViewControllerWithIdentifier(kInitial);
}

void UINib::registerNib(const std::string& name, Builder builder) { nibs()[name] = std::move(builder); }
bool UINib::hasNib(const std::string& name) { return nibs().count(name) > 0; }

std::shared_ptr<UINib> UINib::nibWithName(const std::string& name) {
  if (!hasNib(name)) return nullptr;
  return std::make_shared<UINib>(name);
}

std::vector<std::shared_ptr<UIView>> UINib::instantiateWithOwner(const std::shared_ptr<void>& owner) const {
  auto it = nibs().find(name_);
  if (it == nibs().end() || !it->second) return {};
  return it->second(owner);
}

std::vector<std::shared_ptr<UIView>> UINib::loadNibNamed(const std::string& name, const std::shared_ptr<void>& owner) {
  auto nib = nibWithName(name);
  if (!nib) {
    NSLog("Could not load the nib named '" + name + "'");
    return {};
  }
  return nib->instantiateWithOwner(owner);
}
