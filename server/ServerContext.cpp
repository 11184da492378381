#include "ServerContext.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Seed.h"

namespace {

std::atomic<long long> gNextContextId{1};

struct CachedConnection {
  long long context = 0;
  Database* db = nullptr;
};
thread_local CachedConnection tConnection;

// A log that starts again on its own (all of it copied back, no reader on it) is cut to this.
const std::string kLogSizeLimit = "PRAGMA journal_size_limit = " + std::to_string(ServerContext::kLogEmptiedPast) + ";";
// A negative cache size is in KiB.
const std::string kCacheSize = "PRAGMA cache_size = -" + std::to_string(ServerContext::kConnectionCacheKiB) + ";";

}  // namespace

ServerContext::ServerContext(ServerOptions options)
    : options_(std::move(options)),
      id_(gNextContextId++),
      tokenRate_(options_.tokensPerAddressPerHour),
      codeSendRate_(options_.codeSendsPerAddressPerHour) {
  int iterations = options_.passwordIterations;
  if (iterations <= 0) iterations = options_.testHooks ? Auth::kTestPasswordIterations : Auth::kPasswordIterations;
  Auth::setPasswordIterations(iterations);
  dbFile_ = options_.dbPath;
  if (dbFile_ == ":memory:") {
    // Each worker has a connection of its own, so "in memory" is a file that lives as long
    // as this run.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kp-demo-api-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    tempDir_ = pattern;
    dbFile_ = tempDir_ + "/demo.sqlite";
  }
  Seed::run(db());
  if (auto page = db().queryOne("PRAGMA page_size")) frameBytes_ = longLongValue((*page)["page_size"]) + 24;
  checkpointer_ = std::thread([this] { checkpointLoop(); });
  auth_ = std::make_unique<Auth>([this]() -> Database& { return db(); }, options_.tokenSecret,
                                 options_.passwordCipherKey);
}

ServerContext::~ServerContext() {
  {
    std::lock_guard<std::mutex> hold(stopLock_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  {
    std::lock_guard<std::mutex> hold(connectionsLock_);
    connections_.clear();
  }
  if (!tempDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
  }
}

Database& ServerContext::db() {
  if (tConnection.context == id_) return *tConnection.db;
  std::lock_guard<std::mutex> hold(connectionsLock_);
  auto& slot = connections_[std::this_thread::get_id()];
  if (!slot) {
    slot = std::make_unique<Database>(dbFile_);
    // The checkpoint thread copies the log back; a log started again is cut back to the bound.
    sqlite3_wal_hook(slot->handle(), &ServerContext::afterCommit, this);
    slot->script(kLogSizeLimit.c_str());
    slot->script(kCacheSize.c_str());
    slot->shareWriteLock(&writeLock_);
  }
  tConnection = {id_, slot.get()};
  return *slot;
}

// Runs on the committing thread, which still holds the write lock.
int ServerContext::afterCommit(void* self, sqlite3* db, const char*, int frames) {
  auto* context = static_cast<ServerContext*>(self);
  context->commits_.fetch_add(1, std::memory_order_relaxed);
  const long long bytes = frames * context->frameBytes_;
  if (bytes >= kLogMost) {
    // The checkpoint thread has not had its turn: no later writer goes on before the log is empty.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  } else if (bytes >= kLogEmptiedPast) {
    std::lock_guard<std::mutex> hold(context->stopLock_);
    if (!context->logLong_) {
      context->logLong_ = true;
      context->stopSignal_.notify_all();
    }
  }
  return SQLITE_OK;
}

void ServerContext::checkpointLoop() {
  Database db(dbFile_);
  // Emptying the log waits for the reads still on it; past this the next round tries again
  // rather than keep the writers waiting.
  sqlite3_busy_timeout(db.handle(), 2000);
  db.script(kLogSizeLimit.c_str());
  const std::string log = dbFile_ + "-wal";
  auto empty = [&] {
    std::lock_guard<WriteLock> writing(writeLock_);
    sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  };
  unsigned long long seen = commits_.load();
  unsigned long long requestsSeen = requests_.load();
  int quietSeconds = 0;
  bool released = true;
  std::unique_lock<std::mutex> hold(stopLock_);
  for (;;) {
    stopSignal_.wait_for(hold, std::chrono::seconds(1), [this] { return stopping_ || logLong_; });
    if (stopping_) break;
    const bool longLog = logLong_;
    logLong_ = false;
    hold.unlock();
    int frames = 0;
    sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
    const unsigned long long now = commits_.load();
    const bool paused = now == seen;
    seen = now;
    std::error_code noFile;
    const auto size = std::filesystem::file_size(log, noFile);
    if (longLog || frames * frameBytes_ >= kLogEmptiedPast || (paused && !noFile && size > 0)) empty();
    // Rounds rather than a clock: a round is a second, or less when a long log woke it early.
    const unsigned long long requests = requests_.load(std::memory_order_relaxed);
    if (requests != requestsSeen) {
      requestsSeen = requests;
      quietSeconds = 0;
      released = false;
    } else if (!released && ++quietSeconds >= kIdleSeconds) {
      releaseIdleMemory();
      released = true;
    }
    hold.lock();
  }
  hold.unlock();
  empty();
}

void ServerContext::releaseIdleMemory() {
  {
    // Each connection is opened in serialized mode, so this waits for a statement its worker may
    // still be stepping; pages in use stay.
    std::lock_guard<std::mutex> hold(connectionsLock_);
    for (auto& [thread, connection] : connections_) sqlite3_db_release_memory(connection->handle());
  }
  // The workers' heaps (one arena per thread) keep what they freed until asked.
  ::malloc_trim(0);
}

std::string ServerContext::today() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

long long ServerContext::dayStart() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local));
}
