/*
 * Holds one process-wide JSON object of settings, guarded by the mutex. The first read loads the
 * default file. load() can replace it from another file. value(), string() and integer() walk a
 * dotted path through nested objects, and set() writes along one, making objects as it goes.
 * Changes stay in memory; nothing is written back.
 */
#include "Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "NSFileManager.h"

#ifndef KP_DEFAULT_CONFIG
#define KP_DEFAULT_CONFIG "config/kp.json"
#endif

namespace {
// Splits on '.', so "api.host" gives {"api","host"}, and "" gives no parts, which makes value("")
// the whole object.
std::vector<std::string> splitPath(const std::string& dotted) {
  std::vector<std::string> parts;
  std::stringstream ss(dotted);
  std::string part;
  while (std::getline(ss, part, '.')) parts.push_back(part);
  return parts;
}
}  // namespace

Settings& Settings::shared() {
  static auto* settings = new Settings();
  return *settings;
}

Settings::Settings() = default;

std::string Settings::defaultPath() {
  if (const char* env = std::getenv("KP_CONFIG"); env && *env) return env;
  return KP_DEFAULT_CONFIG;
}

void Settings::ensureLoaded() const {
  if (loaded_) return;
  // Set before reading, so a missing or non-object file is not read again and values_ stays the
  // empty object.
  loaded_ = true;
  auto text = NSFileManager::defaultManager().contentsAtPath(defaultPath());
  if (!text) return;
  if (auto parsed = parseJSON(*text); parsed && parsed->is_object()) values_ = *parsed;
}

std::string Settings::problemOf(const std::string& text) {
  try {
    if (!Value::parse(text).is_object()) return "it holds JSON but not an object { ... }";
    return "";
  } catch (const Value::parse_error& e) {
    // The parser counts bytes; a user's editor counts lines and columns.
    const std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    return "its JSON goes wrong at line " + std::to_string(line) + ", column " + std::to_string(column);
  }
}

bool Settings::load(const std::string& path, std::string* why) {
  errno = 0;
  auto text = NSFileManager::defaultManager().contentsAtPath(path);
  if (!text) {
    if (why) *why = errno ? std::strerror(errno) : "it cannot be read";
    return false;
  }
  auto parsed = parseJSON(*text);
  if (!parsed || !parsed->is_object()) {
    if (why) *why = problemOf(*text);
    return false;
  }
  // Parsed outside the lock; only the swap is guarded. Setting loaded_ keeps ensureLoaded from
  // replacing these values with the default file.
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = *parsed;
  loaded_ = true;
  return true;
}

Value Settings::value(const std::string& dottedPath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  const Value* cur = &values_;
  for (const auto& part : splitPath(dottedPath)) {
    // Example: with {"api":{"host":"x"}}, "api.host" gives "x", and "api.host.port" gives null, as
    // "x" is no object.
    if (!cur->is_object()) return Value();
    auto it = cur->find(part);
    if (it == cur->end()) return Value();
    cur = &*it;
  }
  return *cur;
}

std::string Settings::string(const std::string& dottedPath, const std::string& fallback) const {
  Value v = value(dottedPath);
  return v.is_null() ? fallback : stringValue(v);
}

int Settings::integer(const std::string& dottedPath, int fallback) const {
  Value v = value(dottedPath);
  return v.is_null() ? fallback : intValue(v);
}

void Settings::set(const std::string& dottedPath, const Value& v) {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  Value* cur = &values_;
  auto parts = splitPath(dottedPath);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A non-object on the way is replaced: set("api.port", 8080) over "api": "x" leaves
    // {"api":{"port":8080}}. Missing keys are made by operator[].
    if (!cur->is_object()) *cur = Value::object();
    cur = &(*cur)[parts[i]];
  }
  *cur = v;
}

Value Settings::all() const {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureLoaded();
  return values_;
}
