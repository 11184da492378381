#pragma once
// Slows the guessing of passwords: failed log-ins are counted per account name and client
// address together. After kFreeFailures failures every further attempt waits a delay that
// doubles with each failure (kFirstDelay, 2 × kFirstDelay, … up to kMaxDelay); a success
// clears the count. The key is made of what the client sent, so an account that exists and
// one that does not are treated alike.
#include <map>
#include <mutex>
#include <optional>
#include <string>

class LoginThrottle {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr long long kFirstDelay = 30;  // seconds
  static constexpr long long kMaxDelay = 900;

  static std::string key(const std::string& kind, const std::string& account, const std::string& clientAddress);

  // nullopt when an attempt may be made now, otherwise the message to answer with.
  std::optional<std::string> check(const std::string& key, long long now);
  void failed(const std::string& key, long long now);
  void succeeded(const std::string& key);
  // Forgets every count (test hook).
  void reset();

 private:
  struct Entry {
    int failures = 0;
    long long blockedUntil = 0;
    long long lastFailure = 0;
  };
  void pruneLocked(long long now);

  std::mutex lock_;
  std::map<std::string, Entry> entries_;
};
