#pragma once
// The app package: identifier and versions from the settings, resources from the resources
// folder assembled at build time. A missing resource is nullopt, never an error.
#include <optional>
#include <string>

#include "ValueFwd.h"

class NSBundle {
 public:
  static NSBundle& mainBundle();

  std::string bundleIdentifier() const;
  // "CFBundleVersion", "CFBundleShortVersionString", "CFBundleIdentifier".
  Value objectForInfoDictionaryKey(const std::string& key) const;
  std::string resourcePath() const;
  // name with or without its extension; type without the dot ("wav", "plist"); "" type means the
  // name is taken as it is.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

  void setResourcePath(const std::string& path);
  void setBundleIdentifier(const std::string& identifier);

 private:
  NSBundle() = default;
  std::string resourcePath_;
  std::string identifier_;
};
