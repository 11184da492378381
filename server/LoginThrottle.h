#pragma once
// Slows the guessing of passwords without letting anyone lock another out. Failed log-ins are
// counted per account name and device (the token the log-in carries; for the platform's own
// sign-in, the client address): after kFreeFailures failures every further attempt from that
// device waits a delay that doubles with each failure (kFirstDelay, 2 × kFirstDelay, … up to
// kMaxDelay); a success clears that count. Pupils of a school share one address, so a device's
// failures never hold back another device. A count is forgotten an hour after its last failure.
//
// A guesser can take a fresh token for each round, so every device's failures also count toward
// the account's ceiling: past kAccountFreeFailures, each failure makes the account's next attempt
// from a device other than its own wait (kAccountFirstDelay, doubling up to kAccountMaxDelay). The
// account's own device (a token once bound to it at a log-in) is never held by that ceiling, only
// by its own count.
//
// The keys are made of what the client sent, so an account that exists and one that does not are
// treated alike.
#include <map>
#include <mutex>
#include <optional>
#include <string>

class LoginThrottle {
 public:
  static constexpr int kFreeFailures = 5;
  static constexpr long long kFirstDelay = 30;  // seconds
  static constexpr long long kMaxDelay = 900;
  static constexpr int kAccountFreeFailures = 10;
  static constexpr long long kAccountFirstDelay = 10;
  static constexpr long long kAccountMaxDelay = 600;
  static constexpr long long kForgetAfter = 3600;

  // The count of `account` (what the log-in names) tried from `device`; an empty `device` gives
  // the account's own count, kept toward its ceiling.
  static std::string key(const std::string& kind, const std::string& account, const std::string& device);

  // nullopt when an attempt from the device may be made now, otherwise the message to answer with.
  std::optional<std::string> check(const std::string& deviceKey, long long now);
  void failed(const std::string& deviceKey, long long now);
  void succeeded(const std::string& deviceKey);

  // The account's ceiling, for an attempt from a device that is not the account's own.
  std::optional<std::string> checkAccount(const std::string& accountKey, long long now);
  void accountFailed(const std::string& accountKey, long long now);

  // Forgets every count (test hook).
  void reset();

 private:
  struct Entry {
    int failures = 0;
    long long blockedUntil = 0;
    long long lastFailure = 0;
  };
  struct Policy {
    int freeFailures;
    long long firstDelay, maxDelay;
  };
  static std::optional<std::string> waitOf(const std::map<std::string, Entry>& entries, const std::string& key,
                                           long long now);
  static void countFailure(std::map<std::string, Entry>& entries, const std::string& key, long long now,
                           const Policy& policy);
  void pruneLocked(long long now);

  std::mutex lock_;
  std::map<std::string, Entry> devices_;
  std::map<std::string, Entry> accounts_;
};
