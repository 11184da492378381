#pragma once
// What every route handler shares: the database, the auth state, the settings of this run.
//
// Handlers run concurrently, one per worker thread. `db()` is the calling thread's own
// connection to the database (opened on first use); the database is in write-ahead-log mode, so
// readers do not wait for a writer. A handler that writes more than one row does so in one
// `db().transaction(...)`, which also makes the checks before its writes hold.
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "AddressRate.h"
#include "Auth.h"
#include "Database.h"
#include "IdempotencyKeys.h"
#include "LoginThrottle.h"
#include "TestHold.h"

struct ServerOptions {
  std::string dbPath = ":memory:";
  std::string listen = "127.0.0.1";
  int port = 0;
  // The last verification code sent to a number, at "/Test/LastSmsCode" (--show-sent-codes).
  bool showSentCodes = false;
  // For tests alone (--test-hooks): the sent codes, the hooks that hold a submit and reset the
  // log-in throttle, and cheap password hashing.
  bool testHooks = false;
  std::string passwordCipherKey;
  std::string tokenSecret;
  // PBKDF2 rounds of the passwords this run hashes (seeded and new ones); 0: the standard cost,
  // or a cheap one under --test-hooks.
  int passwordIterations = 0;
  // What "/App/Init" answers as IsShowReferrer ("1" hides the listen buttons).
  int isShowReferrer = 0;
  // The video-cloud account "/videocloud/playinfo" accepts (shared with the app's settings).
  std::string videoCloudUserId;
  std::string videoCloudApiKey;
  // Limits per client address and per pupil (0: none): token requests and verification-code
  // sends an address may make in an hour, exam attempts a pupil may start in a day.
  long long tokensPerAddressPerHour = 3600;
  long long codeSendsPerAddressPerHour = 120;
  long long attemptsPerPupilPerDay = 500;
  // How long a request waits for a lock another process holds on the database (the sqlite3 shell,
  // a backup), from the start of its handling: well inside the app's own limit for a request
  // (60 s), so that the app hears the answer and can send the request again.
  long long busyWaitSeconds = 20;
};

class ServerContext {
 public:
  explicit ServerContext(ServerOptions options);
  ~ServerContext();
  ServerContext(const ServerContext&) = delete;
  ServerContext& operator=(const ServerContext&) = delete;

  // The calling thread's connection.
  Database& db();
  Auth& auth() { return *auth_; }
  LoginThrottle& loginThrottle() { return loginThrottle_; }
  AddressRate& tokenRate() { return tokenRate_; }
  AddressRate& codeSendRate() { return codeSendRate_; }
  const ServerOptions& options() const { return options_; }
  bool testHooks() const { return options_.testHooks; }
  bool showSentCodes() const { return options_.showSentCodes || options_.testHooks; }
  // Seconds since 1970 by the server's clock.
  long long now() const { return static_cast<long long>(std::time(nullptr)); }
  // Today's date ("YYYY-MM-DD", local time), the day of daily sign-ins.
  std::string today() const;
  // The start of today (local time) in seconds since 1970.
  long long dayStart() const;

  // The writes with an Idempotency-Key under way.
  IdempotencyKeys::Turns& keyTurns() { return keyTurns_; }

  // Test hooks: a closing submit held inside its transaction (with the write lock), and how many
  // writers wait in line for that lock.
  TestHold& submitHold() { return submitHold_; }
  unsigned long long writersWaiting() { return writeLock_.waiting(); }

  // For the rare handler that must run alone (no route takes it; the database's own locking
  // covers the routes).
  std::recursive_mutex& lock() { return lock_; }

  // A request begins (for the memory given back while the server is idle).
  void requestStarted() { requests_.fetch_add(1, std::memory_order_relaxed); }

  // Memory per connection: each worker's connection keeps at most kConnectionCacheKiB of database
  // pages. Once no request has come for kIdleSeconds, the checkpoint thread hands every
  // connection's unused pages back and returns the free heap to the system, so an idle server
  // shrinks back towards its size at start whatever the busiest moment made it grow to.
  static constexpr long long kConnectionCacheKiB = 512;
  static constexpr int kIdleSeconds = 3;

  // The write-ahead log's bounds. Past the first, the checkpoint thread empties the log at the
  // next turn of the write lock; past the second, the writer that took it there empties it before
  // it lets go of the lock, so the log never holds much more than that whatever the load.
  static constexpr long long kLogEmptiedPast = 4LL << 20;
  static constexpr long long kLogMost = 16LL << 20;

 private:
  ServerOptions options_;
  std::string dbFile_;     // the file every connection opens
  std::string tempDir_;    // a folder of our own for an in-memory run, removed at the end
  const long long id_;     // tells this context's cached connections from another's
  // Shared by every worker's connection: one writer at a time, the others queued here.
  WriteLock writeLock_;
  std::mutex connectionsLock_;
  std::unordered_map<std::thread::id, std::unique_ptr<Database>> connections_;
  std::unique_ptr<Auth> auth_;
  LoginThrottle loginThrottle_;
  AddressRate tokenRate_;
  AddressRate codeSendRate_;
  // Copies the write-ahead log back into the database once a second, so that no request
  // waits for that (and its flush to disk). A passive copy alone never lets the log start again
  // while writes keep coming, so past kLogEmptiedPast, or once the writes have paused, it takes
  // the write lock and empties the log.
  void checkpointLoop();
  static int afterCommit(void* self, sqlite3* db, const char* name, int frames);
  std::thread checkpointer_;
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  bool logLong_ = false;                     // under stopLock_: a writer found the log past the bound
  std::atomic<unsigned long long> commits_{0};
  std::atomic<unsigned long long> requests_{0};
  // Gives back what the connections and the heap hold without use (on the checkpoint thread).
  void releaseIdleMemory();
  long long frameBytes_ = 4096 + 24;         // a page and its frame header in the log
  std::recursive_mutex lock_;
  TestHold submitHold_;
  IdempotencyKeys::Turns keyTurns_;
};
