#pragma once
// SQLite access for the demo server. Every statement takes its values as bound parameters;
// SQL text is always a constant of the calling code, never built from request input.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <array>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/Value.h"

// Another process held the database past the wait allowed (a statement or a commit that could not
// take its lock): nothing of the statement was done, and the request may simply be sent again.
class DatabaseBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using SqlParam = std::variant<std::nullptr_t, long long, double, std::string>;
using SqlParams = std::vector<SqlParam>;

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  // Borrows a prepared statement (from the connection's cache); it is reset, not finalised.
  Statement(sqlite3* db, sqlite3_stmt* prepared);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(const SqlParams& params);
  // One step: true when a row is ready.
  bool step();
  // The current row as an object keyed by column name (integers, reals, text, null; blobs as text).
  Value row() const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool borrowed_ = false;
};

// One writer at a time, served in the order they came. A writer waiting for its turn sleeps on a
// condition variable (no CPU however long the holder keeps the lock); the one letting go wakes
// the next in line.
class WriteLock {
 public:
  void lock();
  void unlock();
  // How many writers wait in line behind the one holding the lock.
  unsigned long long waiting();

 private:
  std::mutex lock_;
  std::array<std::condition_variable, 64> turns_;  // by ticket, modulo the size
  unsigned long long next_ = 0;                     // the ticket the next writer draws
  unsigned long long serving_ = 0;                  // the ticket whose turn it is
};

class Database {
 public:
  // How long a statement waits for a lock another process holds when no request set a limit.
  static constexpr std::chrono::seconds kDefaultBusyWait{10};

  // Opens (creating when missing) the database at `path`; ":memory:" for a private one. A file
  // database is put in write-ahead-log mode, so that readers on other connections go on while
  // one connection writes; a writer waits for a lock another process holds (a connection of
  // its own, the sqlite3 shell) until waitUntil()'s limit, else kDefaultBusyWait, and then
  // throws DatabaseBusy.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs a fixed script of several statements without parameters (schema creation).
  void script(const char* sql);
  // Runs one statement; returns the number of rows changed.
  int run(const char* sql, const SqlParams& params = {});
  std::vector<Value> query(const char* sql, const SqlParams& params = {});
  std::optional<Value> queryOne(const char* sql, const SqlParams& params = {});
  long long lastInsertId() const;
  // Runs `body` inside a transaction, rolled back when it throws. The write lock is taken at
  // the start, so the reads in `body` see what its writes build on; keep `body` short (no
  // password hashing inside). Inside another transaction it runs as a savepoint of it.
  void transaction(const std::function<void()>& body);

  // Writes held for one commit. After holdWrites(), the first write (a transaction or a single
  // statement) begins a transaction that stays open past its own end, the write lock held, until
  // commitHeldWrites() or rollBackHeldWrites(); transactions inside it are savepoints. So what
  // the caller adds after the route's writes (a stored reply) commits with them, or nothing does.
  void holdWrites();
  // Runs `last` (when given) inside the held transaction, begun for it when nothing was written,
  // then commits; rolled back when either throws.
  void commitHeldWrites(const std::function<void()>& last);
  void rollBackHeldWrites();

  sqlite3* handle() const { return db_; }

  // Lets the statements of the request being answered wait for another process's lock until
  // `limit`; an empty time point goes back to kDefaultBusyWait for each wait.
  void waitUntil(std::chrono::steady_clock::time_point limit) { busyLimit_ = limit; }

  // The connections of one server share `lock`: a writer waits on it rather than in SQLite's
  // busy handler, which sleeps in growing steps (up to 100 ms) and so left a few writes waiting
  // hundreds of milliseconds behind short transactions. It is taken around each transaction and
  // each write outside one; another process writing the file is still waited for by SQLite.
  // Nothing that holds it waits for another lock that is held while writing (SMS codes take
  // theirs inside the transaction), so it needs no time limit.
  void shareWriteLock(WriteLock* lock) { writeLock_ = lock; }

 private:
  // The prepared form of a statement text, kept for the connection's life (the texts are the
  // constants of the calling code, so there are few).
  sqlite3_stmt* prepared(const char* sql);
  // Held while a write outside a transaction runs; empty for a read, inside a transaction or
  // with no shared lock.
  std::unique_lock<WriteLock> writing(sqlite3_stmt* stmt);
  std::unique_lock<WriteLock> takeWriteLock();
  // While writes are held: begins the held transaction at the first write; throws when it was
  // ended by a failed statement (its writes are gone).
  void enterHeldWrites();

  // SQLite's busy handler: sleeps in short steps while the limit allows.
  static int onBusy(void* self, int count);

  sqlite3* db_ = nullptr;
  std::chrono::steady_clock::time_point busyLimit_{};
  std::chrono::steady_clock::time_point busySince_{};
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  WriteLock* writeLock_ = nullptr;
  bool holding_ = false;                  // holdWrites() until the commit or roll-back
  bool heldOpen_ = false;                 // the held transaction has begun
  std::unique_lock<WriteLock> heldLock_;  // the write lock, for the held transaction
};
