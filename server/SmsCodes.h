#pragma once
// Verification codes sent to a mobile number by text message or voice call.
//
// A code belongs to a mobile number and a purpose (registration, password reset, mobile binding);
// the two channels of one purpose share it, so a code that came by voice call passes the check
// of the text-message type. Codes are random six-digit numbers kept only as salted digests,
// expire after ten minutes, give way after a few wrong tries, and are used up by the request
// that completes the purpose. Sending is limited per number and purpose.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Database.h"

class SmsCodes {
 public:
  enum class Purpose { Register, ResetPassword, BindMobile };

  static constexpr long long kLifetime = 600;        // seconds a code stays valid
  static constexpr long long kResendInterval = 60;   // seconds between two sends on one channel
  static constexpr int kSendsPerHour = 5;            // sends per number and purpose in an hour
  static constexpr int kMaxWrongTries = 5;           // wrong tries before a code is dropped

  // The purpose and channel of an SMS code type ("1"/"7", "3"/"9", "5"/"11").
  struct CodeType {
    Purpose purpose;
    bool voice;
  };
  static std::optional<CodeType> parseType(const std::string& type);
  // Eleven digits starting with 1.
  static bool plausibleMobile(const std::string& mobile);

  static void createSchema(Database& db);

  explicit SmsCodes(Database& db) : db_(db) {}

  // Makes and "sends" a new code; nullopt when sent, otherwise the message to show.
  std::optional<std::string> send(const std::string& mobile, CodeType type, long long now);
  // Whether `code` is the live code of the number for the purpose. A wrong code counts as a try.
  bool check(const std::string& mobile, Purpose purpose, const std::string& code, long long now);
  // Checks and, when right, uses the code up.
  bool consume(const std::string& mobile, Purpose purpose, const std::string& code, long long now);

  // The last code sent to a number, for the test hook only (kept in memory, never stored).
  static std::optional<std::string> lastCodeFor(const std::string& mobile);

 private:
  Database& db_;
  static std::map<std::string, std::string>& lastCodes();
  static std::mutex& lastCodesLock();
};
