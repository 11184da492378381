#pragma once
// User defaults: a dictionary of Values kept in <data folder>/defaults.json, written atomically
// (mode 0600) on every change so that nothing is lost on a crash; setting a value a key already
// holds writes nothing. The platform cannot keep nulls:
// a null inside a stored dictionary or array is stored as "", and setting null removes the key.
#include <mutex>
#include <string>

#include "Value.h"

class NSUserDefaults {
 public:
  static NSUserDefaults& standardUserDefaults();

  Value objectForKey(const std::string& key) const;  // null when missing
  // The text under `key`: text as it is, a number as its text, "" when missing or no text.
  std::string stringForKey(const std::string& key) const;
  Value dictionaryForKey(const std::string& key) const;  // null unless an object is stored
  void setObject(const Value& value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  bool synchronize();
  Value dictionaryRepresentation() const;

  // Reads the file of the current data folder again (a simulated restart), or binds to `path`.
  void reload();
  void loadFromPath(const std::string& path);
  std::string path() const;

 private:
  NSUserDefaults() = default;
  void ensureLoaded() const;
  bool writeLocked() const;

  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable std::string path_;
  mutable Value values_ = Value::object();
  // A change whose write failed, for synchronize to try again.
  mutable bool unsaved_ = false;
};
