#pragma once
// Nibs and storyboards as builder functions registered by name. A storyboard scene builder makes
// a controller (with its outlets set); a nib builder makes the top-level objects of the nib.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIViewController;
class UIView;

class UIStoryboard {
 public:
  using SceneBuilder = std::function<std::shared_ptr<UIViewController>()>;

  // Null when no scene of that storyboard has been registered.
  static std::shared_ptr<UIStoryboard> storyboardWithName(const std::string& name);
  static void registerScene(const std::string& storyboard, const std::string& identifier, SceneBuilder builder);
  static void registerInitialScene(const std::string& storyboard, SceneBuilder builder);

  // Null (logged) when the identifier is unknown.
  std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(const std::string& identifier) const;
  std::shared_ptr<UIViewController> instantiateInitialViewController() const;
  const std::string& name() const { return name_; }

  explicit UIStoryboard(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

class UINib {
 public:
  // Builds the nib's top-level objects for an owner (the owner's outlets may be set by it).
  using Builder = std::function<std::vector<std::shared_ptr<UIView>>(const std::shared_ptr<void>& owner)>;

  static void registerNib(const std::string& name, Builder builder);
  static bool hasNib(const std::string& name);
  static std::shared_ptr<UINib> nibWithName(const std::string& name);
  std::vector<std::shared_ptr<UIView>> instantiateWithOwner(const std::shared_ptr<void>& owner) const;
  const std::string& name() const { return name_; }

  // NSBundle loadNibNamed:owner:options: — empty when no such nib.
  static std::vector<std::shared_ptr<UIView>> loadNibNamed(const std::string& name, const std::shared_ptr<void>& owner = nullptr);

  explicit UINib(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};
