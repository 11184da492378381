/*
 * Answers questions about the app package from the settings and from a resources folder; values
 * set explicitly through the setters take precedence over both.
 */
#include "NSBundle.h"

#include <cstdlib>

#include "NSFileManager.h"
#include "Settings.h"

#ifndef KP_DEFAULT_RESOURCES
#define KP_DEFAULT_RESOURCES "resources"
#endif

NSBundle& NSBundle::mainBundle() {
  static auto* bundle = new NSBundle();
  return *bundle;
}

std::string NSBundle::bundleIdentifier() const {
  if (!identifier_.empty()) return identifier_;
  // Without an explicit identifier, the settings key "bundle.identifier" is read on every call.
  return Settings::shared().string("bundle.identifier");
}

Value NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
  if (key == "CFBundleIdentifier") return bundleIdentifier();
  return Settings::shared().value("bundle." + key);
}

std::string NSBundle::resourcePath() const {
  if (!resourcePath_.empty()) return resourcePath_;
  // The resource folder is chosen in this order: setResourcePath, then a non-empty KP_RESOURCES
  // variable, then the build-time default.
  if (const char* env = std::getenv("KP_RESOURCES"); env && *env) return env;
  return KP_DEFAULT_RESOURCES;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type) const {
  // Any ".." in the name is refused, so a name cannot step up a folder level.
  if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
  std::string file = name;
  // The type is appended only when the name lacks it: ("ding", "wav") and ("ding.wav", "wav") both
  // look for ding.wav.
  if (!type.empty() && pathExtension(name) != type) file += "." + type;
  std::string path = stringByAppendingPathComponent(resourcePath(), file);
  auto& fm = NSFileManager::defaultManager();
  // A directory with that name counts as missing.
  if (fm.fileExistsAtPath(path) && !fm.isDirectory(path)) return path;
  return std::nullopt;
}

void NSBundle::setResourcePath(const std::string& path) { resourcePath_ = path; }
void NSBundle::setBundleIdentifier(const std::string& identifier) { identifier_ = identifier; }
