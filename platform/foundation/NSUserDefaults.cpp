#include "NSUserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "FileLeftovers.h"
#include "Log.h"
#include "NSFileManager.h"

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  static auto* defaults = new NSUserDefaults();
  return *defaults;
}

void NSUserDefaults::ensureLoaded() const {
  if (loaded_) return;
  loaded_ = true;
  if (path_.empty()) path_ = stringByAppendingPathComponent(NSHomeDirectory(), "defaults.json");
  values_ = Value::object();
  auto& files = NSFileManager::defaultManager();
  // A write cut short by a kill leaves its temporary (the token in it) beside the file.
  if (int removed = removeStaleTemporaryFiles(path_); removed > 0)
    NSLog("user defaults: removed " + std::to_string(removed) + " unfinished write(s)");
  auto text = files.contentsAtPath(path_);
  if (!text) return;
  auto parsed = parseJSON(*text);
  if (parsed && parsed->is_object()) {
    values_ = std::move(*parsed);
    return;
  }
  // Unreadable (broken, or nested too deep to handle): kept aside for a look, and the app starts
  // as on a fresh install.
  const std::string aside = path_ + ".unreadable." + std::to_string(static_cast<long long>(::time(nullptr)));
  if (::rename(path_.c_str(), aside.c_str()) == 0)
    NSLog("user defaults: unreadable file set aside as " + aside + ", starting empty");
  else
    NSLog("user defaults: unreadable file, starting empty");
}

bool NSUserDefaults::writeLocked() const {
  // Bytes that are no UTF-8 are written as U+FFFD: a strict dump would throw and lose the write.
  errno = 0;
  const bool written = NSFileManager::defaultManager().createFileAtPath(
      path_, values_.dump(2, ' ', false, Value::error_handler_t::replace), 0600);
  const int error = errno;
  unsaved_ = !written;
  if (!written) {
    // Said whole, as a user can act on it: what is kept here (the stored log-in among it) would
    // otherwise be gone at the next start without a word.
    const std::string folder = path_.substr(0, path_.find_last_of('/') + 1);
    const std::string what = error == ENOSPC || error == EDQUOT
                                 ? "Free some space on the disk that holds " + folder +
                                       ", or start the app with --data-dir on another disk."
                                 : "Make the folder " + folder +
                                       " writable, or start the app with --data-dir on a folder it can write.";
    NSLog("user defaults: cannot write " + path_ + (error ? " (" + std::string(std::strerror(error)) + ")" : "") +
          ": the stored log-in and settings are not kept. " + what);
  }
  return written;
}

Value NSUserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  auto it = values_.find(key);
  return it == values_.end() ? Value() : *it;
}

std::string NSUserDefaults::stringForKey(const std::string& key) const {
  Value v = objectForKey(key);
  if (v.is_string() || v.is_number() || v.is_boolean()) return stringValue(v);
  return "";
}

Value NSUserDefaults::dictionaryForKey(const std::string& key) const {
  Value v = objectForKey(key);
  return v.is_object() ? v : Value();
}

void NSUserDefaults::setObject(const Value& value, const std::string& key) {
  if (value.is_null()) {
    removeObjectForKey(key);
    return;
  }
  Value stored = nullsToEmptyText(value);
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  // The same value again changes nothing on disk: no write (and no wait for the disk).
  if (auto it = values_.find(key); it != values_.end() && *it == stored) return;
  values_[key] = std::move(stored);
  writeLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  if (values_.erase(key) == 0) return;
  writeLocked();
}

bool NSUserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  // Every change is written as it is made; only one whose write failed is left to write.
  return !unsaved_ || writeLocked();
}

Value NSUserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  return values_;
}

void NSUserDefaults::reload() {
  std::lock_guard<std::mutex> lock(mutex_);
  path_.clear();
  loaded_ = false;
  ensureLoaded();
}

void NSUserDefaults::loadFromPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
  loaded_ = false;
  ensureLoaded();
}

std::string NSUserDefaults::path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  return path_;
}
