/*
 * Wraps one SQLite connection: statement texts are prepared once and cached, then borrowed by run,
 * query and queryOne and reset after each use. A write outside a transaction takes the shared
 * WriteLock, a ticket queue serving writers in arrival order, and a transaction takes it for its
 * whole span before BEGIN IMMEDIATE. Held writes keep one transaction open across many calls until
 * commitHeldWrites or rollBackHeldWrites. Waits on another process go through onBusy until the
 * request's limit or kDefaultBusyWait, and busy or locked failures surface as DatabaseBusy.
 */
#include "Database.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

// Extended result codes keep the primary code in the low byte, so masking with 0xFF catches every
// BUSY and LOCKED variant.
bool busy(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Busy or locked failures become DatabaseBusy so the request can be retried; any other is a plain
// runtime_error naming the step and SQLite's message.
[[noreturn]] void fail(sqlite3* db, const std::string& what, int code) {
  const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : "no database");
  if (busy(code)) throw DatabaseBusy(message);
  throw std::runtime_error(message);
}

// Without an explicit code, the connection's last error code decides which exception is thrown.
[[noreturn]] void fail(sqlite3* db, const std::string& what) { fail(db, what, db ? sqlite3_errcode(db) : SQLITE_ERROR); }

}  // namespace

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db_, "prepare");
}

Statement::Statement(sqlite3* db, sqlite3_stmt* prepared) : db_(db), stmt_(prepared), borrowed_(true) {}

// A borrowed statement stays in the connection's cache, so it is only reset and unbound for its
// next use; an owned one is finalised.
Statement::~Statement() {
  if (borrowed_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

void Statement::bind(const SqlParams& params) {
  // A count mismatch throws before anything is bound, so no placeholder is silently left null.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt_)) {
    throw std::logic_error("parameter count does not match the statement");
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] binds to index 1.
    const int index = static_cast<int>(i) + 1;
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return sqlite3_bind_null(stmt_, index);
          } else if constexpr (std::is_same_v<T, long long>) {
            return sqlite3_bind_int64(stmt_, index, v);
          } else if constexpr (std::is_same_v<T, double>) {
            return sqlite3_bind_double(stmt_, index, v);
          } else {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive
            // the statement.
            return sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                     SQLITE_TRANSIENT);
          }
        },
        params[i]);
    if (rc != SQLITE_OK) fail(db_, "bind");
  }
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step", rc);
}

Value Statement::row() const {
  Value out = Value::object();
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i) {
    const std::string name = sqlite3_column_name(stmt_, i);
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        out[name] = static_cast<long long>(sqlite3_column_int64(stmt_, i));
        break;
      case SQLITE_FLOAT:
        out[name] = sqlite3_column_double(stmt_, i);
        break;
      case SQLITE_NULL:
        out[name] = nullptr;
        break;
      default: {
        // Text and blob columns alike are read as a byte count, so embedded zero bytes survive; a
        // null pointer gives an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, i));
        out[name] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
      }
    }
  }
  return out;
}

Database::Database(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK) {
    // A failed open may still leave a handle carrying the error message, which must be closed; a
    // null handle means allocation failed.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open database " + path + ": " + message);
  }
  sqlite3_busy_handler(db_, &Database::onBusy, this);
  script("PRAGMA foreign_keys = ON;");
  if (path != ":memory:") {
    // WAL: commits append to the log without waiting for the disk (NORMAL), readers never wait.
    script("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
  }
}

int Database::onBusy(void* self, int count) {
  auto* db = static_cast<Database*>(self);
  const auto now = std::chrono::steady_clock::now();
  // SQLite passes count 0 on the first call of each wait, which starts the clock for the default
  // limit.
  if (count == 0) db->busySince_ = now;
  const auto limit =
      db->busyLimit_ != std::chrono::steady_clock::time_point{} ? db->busyLimit_ : db->busySince_ + kDefaultBusyWait;
  // Returning 0 stops the wait, so the statement fails busy and fail turns it into DatabaseBusy.
  if (now >= limit) return 0;
  // Short steps: the lock is most often let go within milliseconds, and a long sleep would keep
  // this writer (and the writers queued behind it) waiting well past that.
  const auto step = std::chrono::milliseconds(std::min(1 << std::min(count, 4), 10));
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, limit - now));
  return 1;
}

Database::~Database() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* Database::prepared(const char* sql) {
  constexpr std::size_t kMaxCached = 256;
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) fail(db_, "prepare");
  // When the cache is full, every cached statement is finalised and the cache starts over rather
  // than evicting one.
  if (cache_.size() >= kMaxCached) {
    for (auto& [text, old] : cache_) sqlite3_finalize(old);
    cache_.clear();
  }
  cache_.emplace(sql, stmt);
  return stmt;
}

void Database::script(const char* sql) {
  char* error = nullptr;
  // sqlite3_exec stops at the first failing statement of the script; its allocated message is
  // copied and then freed.
  if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
    std::string message = "script: " + std::string(error ? error : "unknown error");
    sqlite3_free(error);
    if (busy(rc)) throw DatabaseBusy(message);
    throw std::runtime_error(message);
  }
}

void WriteLock::lock() {
  std::unique_lock<std::mutex> hold(lock_);
  // Each caller draws the next ticket and sleeps on the condition variable at ticket modulo 64;
  // tickets 3 and 67 share a slot, which is why the predicate checks serving_ exactly.
  const unsigned long long mine = next_++;
  turns_[mine % turns_.size()].wait(hold, [&] { return serving_ == mine; });
}

void WriteLock::unlock() {
  unsigned long long now;
  {
    std::lock_guard<std::mutex> hold(lock_);
    now = ++serving_;
  }
  // Every waiter on the slot wakes, and only the one whose ticket equals serving_ goes on.
  turns_[now % turns_.size()].notify_all();
}

unsigned long long WriteLock::waiting() {
  std::lock_guard<std::mutex> hold(lock_);
  // next_ minus serving_ counts the holder plus those in line: next_ 7 and serving_ 4 give 3, so 2
  // wait.
  const unsigned long long inLine = next_ - serving_;
  return inLine > 0 ? inLine - 1 : 0;
}

std::unique_lock<WriteLock> Database::takeWriteLock() {
  if (!writeLock_) return {};
  return std::unique_lock<WriteLock>(*writeLock_);
}

std::unique_lock<WriteLock> Database::writing(sqlite3_stmt* stmt) {
  // Reads never take the lock; inside an open transaction (autocommit off) the transaction's own
  // lock already covers the write.
  if (sqlite3_stmt_readonly(stmt)) return {};
  if (holding_) {
    enterHeldWrites();
    return {};
  }
  if (!writeLock_ || !sqlite3_get_autocommit(db_)) return {};
  return takeWriteLock();
}

void Database::holdWrites() {
  if (holding_ || heldOpen_ || !sqlite3_get_autocommit(db_)) throw std::logic_error("writes are held already");
  holding_ = true;
}

void Database::enterHeldWrites() {
  if (heldOpen_) {
    // A failed statement can end the transaction by itself, turning autocommit back on; going on
    // would write outside it with the held writes lost.
    if (sqlite3_get_autocommit(db_)) throw std::runtime_error("the held transaction ended on a failed statement");
    return;
  }
  heldLock_ = takeWriteLock();
  script("BEGIN IMMEDIATE;");
  heldOpen_ = true;
}

void Database::commitHeldWrites(const std::function<void()>& last) {
  try {
    if (last) {
      // holding_ is cleared before last runs, so its writes and transactions join the open
      // transaction directly as plain statements and savepoints.
      enterHeldWrites();
      holding_ = false;
      last();
    }
    holding_ = false;
    if (heldOpen_) {
      enterHeldWrites();  // throws when the transaction is gone
      script("COMMIT;");
      heldOpen_ = false;
    }
  } catch (...) {
    // Any failure rolls back the whole held transaction and lets the lock go before rethrowing.
    rollBackHeldWrites();
    throw;
  }
  if (heldLock_.owns_lock()) heldLock_.unlock();
}

void Database::rollBackHeldWrites() {
  holding_ = false;
  if (heldOpen_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
  heldOpen_ = false;
  if (heldLock_.owns_lock()) heldLock_.unlock();
}

int Database::run(const char* sql, const SqlParams& params) {
  sqlite3_stmt* stmt = prepared(sql);
  // The guard is declared before the Statement, so the statement is reset before the lock is
  // released.
  auto hold = writing(stmt);
  Statement st(db_, stmt);
  st.bind(params);
  while (st.step()) {
  }
  return sqlite3_changes(db_);
}

std::vector<Value> Database::query(const char* sql, const SqlParams& params) {
  sqlite3_stmt* stmt = prepared(sql);
  auto hold = writing(stmt);
  Statement st(db_, stmt);
  st.bind(params);
  std::vector<Value> rows;
  while (st.step()) rows.push_back(st.row());
  return rows;
}

std::optional<Value> Database::queryOne(const char* sql, const SqlParams& params) {
  sqlite3_stmt* stmt = prepared(sql);
  auto hold = writing(stmt);
  Statement st(db_, stmt);
  st.bind(params);
  // Only the first row is read; further rows are dropped when the borrowed statement is reset.
  if (!st.step()) return std::nullopt;
  return st.row();
}

long long Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void Database::transaction(const std::function<void()>& body) {
  // While writes are held, the held transaction is opened first, so this body runs below as a
  // savepoint of it.
  if (holding_) enterHeldWrites();
  if (!sqlite3_get_autocommit(db_)) {
    // A savepoint undoes only this body on failure and leaves the outer transaction going.
    script("SAVEPOINT nested;");
    try {
      body();
    } catch (...) {
      // ROLLBACK TO keeps the savepoint open, so RELEASE is still needed to remove it.
      script("ROLLBACK TO nested; RELEASE nested;");
      throw;
    }
    script("RELEASE nested;");
    return;
  }
  // Writers queue on WriteLock before BEGIN IMMEDIATE rather than inside SQLite's busy handler.
  auto hold = takeWriteLock();
  script("BEGIN IMMEDIATE;");
  try {
    body();
  } catch (...) {
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    throw;
  }
  script("COMMIT;");
}
