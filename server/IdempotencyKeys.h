#pragma once
// Writes sent again: a write route (registered with Api::getWrite/postWrite) that carries the
// header "Idempotency-Key" takes effect once however often it is sent.
//
// A key belongs to the user of the request's token on a path that needs a log-in, and on a path
// open without one to the request's token itself (no user: 0, and the token's digest), so that
// one caller's key is never another's; it is 1 to 64 printable ASCII characters, read as sent
// (HttpServer::RequestState). The first request with a key runs as usual; when it succeeds, the
// key, the request's fingerprint (method, path and every field but access_token, a file by its
// bytes) and the reply as sent (its body and header fields) are stored in the same transaction
// as the route's writes (Database::holdWrites), so a reply lost after the commit can be given
// again.
// A refusal stores nothing. A later request with a stored key is answered with the stored reply
// (header "Idempotency-Replayed: true") when its fingerprint is the same, refused otherwise, and
// writes nothing either way. Requests with one key at once run one after another (Turns). Keys
// are kept for kLifetime.
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Database.h"
#include "RequestFields.h"

namespace IdempotencyKeys {

inline constexpr const char* kReplayedHeader = "Idempotency-Replayed";
inline constexpr std::size_t kMaxKeyBytes = 64;
inline constexpr long long kLifetime = 24 * 3600;
inline constexpr const char* kBadKey = "请求标识格式不正确";
inline constexpr const char* kUsedForAnother = "请求标识已用于另一个请求";

// Creates the table; one from an older build, whose keys of writes without a log-in named no
// token, is rebuilt keeping the keys of users and dropping those.
void createSchema(Database& db);

// Whose a key is: the token's user, or on a path open without a log-in (user 0) the token,
// by its digest.
struct Owner {
  long long userId = 0;
  std::string tokenDigest;  // "" for a user's key
  static Owner of(long long userId, const std::string& token);
  auto tie() const { return std::tie(userId, tokenDigest); }
};

// 1 to kMaxKeyBytes characters from '!' to '~'.
bool wellFormed(const std::string& key);

// What tells two requests apart: a digest of the method, the path and every field but
// access_token (a file by its name and bytes).
std::string fingerprint(const httplib::Request& req, const RequestFields& fields);

using Headers = std::vector<std::pair<std::string, std::string>>;
struct Stored {
  std::string fingerprint;
  std::string reply;
  Headers headers;  // the reply's own header fields (an ETag)
};
// The reply stored for the owner's key, unless none is or it is past its lifetime.
std::optional<Stored> find(Database& db, const Owner& owner, const std::string& key, long long now);
// Stores the reply of the key's first request (inside the route's transaction), and forgets the
// keys past their lifetime.
void store(Database& db, const Owner& owner, const std::string& key, const httplib::Request& req,
           const std::string& fingerprint, const std::string& reply, const Headers& headers, long long now);
// Deletes the keys past their lifetime.
void forgetExpired(Database& db, long long now);

// The requests under way by owner and key: a second request with a key waits until the first is
// done, then finds its stored reply (or, when the first was refused, runs afresh).
class Turns {
 public:
  using Name = std::tuple<long long, std::string, std::string>;  // user, token digest, key
  class Turn {
   public:
    Turn(Turns& turns, Name key) : turns_(&turns), key_(std::move(key)) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { turns_->end(key_); }

   private:
    Turns* turns_;
    Name key_;
  };
  // Waits while another request with this key is under way; the turn lasts as long as the Turn.
  [[nodiscard]] Turn take(const Owner& owner, const std::string& key);

 private:
  void end(const Name& key);
  std::mutex lock_;
  std::condition_variable ended_;
  std::set<Name> running_;
};

}  // namespace IdempotencyKeys
