#pragma once
// What every route handler shares: the database, the auth state, the settings of this run.
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "Auth.h"
#include "Database.h"

struct ServerOptions {
  std::string dbPath = ":memory:";
  std::string listen = "127.0.0.1";
  int port = 0;
  bool testHooks = false;
  std::string passwordCipherKey;
  std::string tokenSecret;
  // What "/App/Init" answers as IsShowReferrer ("1" hides the listen buttons).
  int isShowReferrer = 0;
};

class ServerContext {
 public:
  explicit ServerContext(ServerOptions options);

  Database& db() { return *db_; }
  Auth& auth() { return *auth_; }
  const ServerOptions& options() const { return options_; }
  bool testHooks() const { return options_.testHooks; }
  // Seconds since 1970 by the server's clock.
  long long now() const { return static_cast<long long>(std::time(nullptr)); }
  // Today's date ("YYYY-MM-DD", local time), the day of daily sign-ins.
  std::string today() const;

  // Handlers run one at a time under this lock (SQLite connection, nonce memory).
  std::recursive_mutex& lock() { return lock_; }

 private:
  ServerOptions options_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Auth> auth_;
  std::recursive_mutex lock_;
};
