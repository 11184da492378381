#pragma once
// Access tokens, signed token requests and passwords.
//
// Tokens are random and kept only as SHA-256 digests; a token is bound to a user at log-in and
// the user of every later request comes from it. Passwords arrive DES-enciphered with the shared
// cipher key and are kept as salted PBKDF2-HMAC-SHA-256 hashes.
#include <map>
#include <optional>
#include <string>

#include "Database.h"

struct PasswordHash {
  std::string saltHex;
  std::string hashHex;
  int iterations = 0;
};

class Auth {
 public:
  // How far a signed request's timestamp may lie from the server's clock, either way.
  static constexpr long long kTimestampWindow = 300;
  static constexpr int kPasswordIterations = 100000;

  Auth(Database& db, std::string tokenSecret, std::string passwordCipherKey);

  // Checks a token request's signature, timestamp and nonce; nullopt when accepted (the nonce
  // is then used up), otherwise the message to show.
  std::optional<std::string> checkTokenRequest(const std::string& timestamp,
                                               const std::string& nonce, const std::string& appid,
                                               const std::string& signature, long long now);
  // A new random token, not yet bound to anyone.
  std::string issueToken(long long now);
  bool isIssued(const std::string& token);
  void bindToken(const std::string& token, long long userId);
  // The user a token is bound to.
  std::optional<long long> userForToken(const std::string& token);

  // The password from its wire form (Base64 of the DES-CBC cipher); nullopt when it does not
  // decipher.
  std::optional<std::string> decipherPassword(const std::string& wire) const;
  static PasswordHash hashPassword(const std::string& password,
                                   int iterations = kPasswordIterations);
  static bool verifyPassword(const std::string& password, const PasswordHash& stored);

 private:
  static std::string tokenDigest(const std::string& token);

  Database& db_;
  std::string tokenSecret_;
  std::string cipherKey_;
  // Nonces seen in the last window, with the time they may be forgotten.
  std::map<std::string, long long> nonces_;
};
