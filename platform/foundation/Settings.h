#pragma once
// The run's settings: config/kp.json (or the file given with --config), read once. Keys are
// dotted paths into it ("api.host", "bundle.identifier"). No key or secret is a literal in code.
#include <mutex>
#include <string>

#include "Value.h"

class Settings {
 public:
  static Settings& shared();

  // Loads a settings file; returns false (keeping the old values) when it is unreadable, and
  // then, when `why` is given, says why in a few words a user can act on: the system's reason
  // for a file that cannot be opened, the line and column where its JSON goes wrong.
  bool load(const std::string& path, std::string* why = nullptr);
  // Why `text` is no settings file ("" when it is one: a JSON object).
  static std::string problemOf(const std::string& text);
  // The built-in default file (the repository's config/kp.json, or $KP_CONFIG).
  static std::string defaultPath();

  Value value(const std::string& dottedPath) const;  // null when missing
  std::string string(const std::string& dottedPath, const std::string& fallback = "") const;
  int integer(const std::string& dottedPath, int fallback = 0) const;
  // Overrides one value for this run (command-line flags, tests).
  void set(const std::string& dottedPath, const Value& v);
  Value all() const;

 private:
  Settings();
  void ensureLoaded() const;

  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable Value values_ = Value::object();
};
