#include "ServerContext.h"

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
    sqlite3_wal_autocheckpoint(slot->handle(), 0);  // the checkpoint thread does it
    slot->shareWriteLock(&writeLock_);
  }
  tConnection = {id_, slot.get()};
  return *slot;
}

void ServerContext::checkpointLoop() {
  Database db(dbFile_);
  std::unique_lock<std::mutex> hold(stopLock_);
  while (!stopSignal_.wait_for(hold, std::chrono::seconds(1), [this] { return stopping_; })) {
    hold.unlock();
    sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    hold.lock();
  }
  sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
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
