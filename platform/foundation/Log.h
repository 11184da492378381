#pragma once
// The system log: lines without levels, echoed to stderr (or a file), and kept in memory for
// tests.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class Log {
 public:
  static Log& shared();
  void write(const std::string& line);
  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;
  void clear();
  void setEcho(bool echo);
  // Echoes to the end of the file at `path` instead of stderr ("" goes back to stderr); false,
  // with the echo unchanged, when the file cannot be opened for writing.
  bool setEchoFile(const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool echo_ = true;
  std::FILE* echoFile_ = nullptr;
};

void NSLog(const std::string& line);
