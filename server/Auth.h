#pragma once
// Access tokens, signed token requests and passwords.
//
// Tokens are random and kept only as SHA-256 digests; a token is bound to a user at log-in and
// the user of every later request comes from it. A token ends after kTokenIdleLifetime without
// use; every accepted request renews it, and so does a log-in with valid credentials, whatever
// the token's age (the app logs in with its stored token at every start). A password reset ends
// the user's tokens for every path but log-in. An ended token is pruned after kTokenKeptEnded
// more; a token no log-in bound, after kUnboundTokenLifetime.
//
// A token request is signed over its timestamp and nonce; the pair is remembered while the
// timestamp is within the accepted window, so only a replay is refused.
//
// Passwords arrive DES-enciphered with the shared cipher key and are kept as salted
// PBKDF2-HMAC-SHA-256 hashes.
#include <atomic>
#include <functional>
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
  // The cost of the passwords a run with --test-hooks hashes.
  static constexpr int kTestPasswordIterations = 1000;
  static constexpr long long kTokenIdleLifetime = 30LL * 24 * 3600;
  static constexpr long long kTokenKeptEnded = 30LL * 24 * 3600;
  static constexpr long long kUnboundTokenLifetime = 24 * 3600;

  // `db` gives the calling thread's connection.
  Auth(std::function<Database&()> db, std::string tokenSecret, std::string passwordCipherKey);

  // Checks a token request's signature, timestamp and nonce; nullopt when accepted (the pair
  // is then used up), otherwise the message to show.
  std::optional<std::string> checkTokenRequest(const std::string& timestamp,
                                               const std::string& nonce, const std::string& appid,
                                               const std::string& signature, long long now);
  // A new random token, not yet bound to anyone.
  std::string issueToken(long long now);
  // Whether the token is known (issued and not pruned).
  bool isIssued(const std::string& token);
  // Binds the token to the user and renews it, ended or not.
  void bindToken(const std::string& token, long long userId);
  // The user a live token is bound to; renews the token. An ended token gives nullopt.
  std::optional<long long> userForToken(const std::string& token);
  // The user the token was last bound to at a log-in, ended since or not: whose device it is.
  std::optional<long long> userBoundTo(const std::string& token);
  // Ends every token bound to the user (password reset).
  void endTokensOf(long long userId);
  // Removes ended tokens and nonces whose timestamps have left the window; at most once a
  // minute unless `force`.
  void prune(long long now, bool force = false);

  // The password from its wire form (Base64 of the DES-CBC cipher); nullopt when it does not
  // decipher.
  std::optional<std::string> decipherPassword(const std::string& wire) const;
  // `iterations` 0: this run's cost.
  static PasswordHash hashPassword(const std::string& password, int iterations = 0);
  static bool verifyPassword(const std::string& password, const PasswordHash& stored);
  // This run's cost of new password hashes.
  static int passwordIterations() { return iterations_; }
  static void setPasswordIterations(int iterations) { iterations_ = iterations; }

  static std::string tokenDigest(const std::string& token);

 private:
  static long long wallNow();

  std::function<Database&()> db_;
  std::string tokenSecret_;
  std::string cipherKey_;
  std::atomic<long long> lastPrune_{0};
  static inline std::atomic<int> iterations_{kPasswordIterations};
};
