#pragma once
// The system log: lines without levels, echoed to stderr, and kept in memory for tests.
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

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  bool echo_ = true;
};

void NSLog(const std::string& line);
