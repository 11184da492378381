/*
 * Process-wide log. write() shortens each line with cutForLog, then, under one mutex, echoes it to
 * stderr or the echo file when echo is on and appends it to an in-memory list that lines() and
 * contains() read.
 */
#include "Log.h"

#include "LogText.h"

#include <cstdio>
#include <cstdlib>

Log& Log::shared() {
  // Allocated and never deleted, so logging still works while other statics are destroyed at exit.
  static auto* log = new Log();
  return *log;
}

void Log::write(const std::string& text) {
  // Lines carry replies and other outside text: a few kB of each is enough to follow what happened.
  std::string line = cutForLog(text);
  std::lock_guard<std::mutex> lock(mutex_);
  // Past 10000 lines, the oldest 5000 are dropped in one go rather than shifting the vector on
  // every write.
  if (lines_.size() >= 10000) lines_.erase(lines_.begin(), lines_.begin() + 5000);
  if (echo_) {
    std::fprintf(echoFile_ ? echoFile_ : stderr, "%s\n", line.c_str());
    if (echoFile_) std::fflush(echoFile_);
  }
  lines_.push_back(std::move(line));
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

bool Log::setEchoFile(const std::string& path) {
  std::FILE* file = nullptr;
  // The file is opened before the lock is taken. An empty path leaves file null, which sends the
  // echo back to stderr. The "e" in the mode asks glibc for close-on-exec.
  if (!path.empty() && !(file = std::fopen(path.c_str(), "ae"))) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (echoFile_) std::fclose(echoFile_);
  echoFile_ = file;
  return true;
}

void NSLog(const std::string& line) { Log::shared().write(line); }

std::string cutForLog(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Back off to the start of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + " ...[cut: " + std::to_string(text.size()) + " bytes in all]";
}
