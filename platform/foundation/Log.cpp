#include "Log.h"

#include <cstdio>
#include <cstdlib>

Log& Log::shared() {
  static auto* log = new Log();
  return *log;
}

void Log::write(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.size() >= 10000) lines_.erase(lines_.begin(), lines_.begin() + 5000);
  lines_.push_back(line);
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> Log::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool Log::contains(const std::string& fragment) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& l : lines_) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void Log::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

void Log::setEcho(bool echo) {
  std::lock_guard<std::mutex> lock(mutex_);
  echo_ = echo;
}

void NSLog(const std::string& line) { Log::shared().write(line); }
