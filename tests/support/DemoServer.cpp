#include "support/DemoServer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/Settings.h"

namespace {

constexpr const char* kListening = "kp-demo-api listening on ";

// Seeding the sample course is most of a server's start. The first server of this process with
// or without test hooks seeds as usual and its fresh database is copied here; later servers of
// the same kind start on a copy of it.
class SeededTemplates {
 public:
  static SeededTemplates& shared() {
    static SeededTemplates templates;
    return templates;
  }
  // The template's path, or "" while none is made.
  std::string find(bool testHooks) const {
    const std::string path = pathFor(testHooks);
    return std::filesystem::exists(path) ? path : "";
  }
  // Copies the database `db` (a server's, just seeded and not yet used) as the template.
  void make(bool testHooks, const std::string& db) {
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      const std::string made = pathFor(testHooks) + ".part";
      if (sqlite3_prepare_v2(conn, "VACUUM INTO ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, made.c_str(), -1, SQLITE_TRANSIENT);
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        std::error_code ec;
        if (done) std::filesystem::rename(made, pathFor(testHooks), ec);
      }
    }
    sqlite3_close(conn);
  }

 private:
  std::string pathFor(bool testHooks) const { return dir_.file(testHooks ? "seeded-hooks.sqlite" : "seeded.sqlite"); }
  TempDir dir_;
};

}  // namespace

DemoServer::DemoServer(bool testHooks, bool captureLog, std::vector<std::string> moreArguments, std::string binary)
    : dir_(std::make_unique<TempDir>()),
      testHooks_(testHooks),
      captureLog_(captureLog),
      moreArguments_(std::move(moreArguments)),
      binary_(std::move(binary)) {
  start();
}

std::string DemoServer::optimisedBinary() {
  const char* named = std::getenv("KP_DEMO_API_OPTIMISED");
  if (!named || !*named || ::access(named, X_OK) != 0) return {};
  return named;
}

void DemoServer::restart() {
  stop();
  start();
}

void DemoServer::restartWithOpenFiles(long soft, long hard) {
  openFilesSoft_ = soft;
  openFilesHard_ = hard;
  restart();
}

void DemoServer::start() {
  const bool testHooks = testHooks_, captureLog = captureLog_;
  port_ = 0;
#ifndef KP_DEMO_API_PATH
  ADD_FAILURE() << "kp-demo-api is not part of this build";
#else
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  const std::string db = dbPath();
  auto& templates = SeededTemplates::shared();
  const std::string seeded = templates.find(testHooks);
  const bool fresh = !std::filesystem::exists(db);
  if (fresh && !seeded.empty()) {
    std::error_code ec;
    std::filesystem::copy_file(seeded, db, ec);
  }
  const std::string logFile = dir_->file("server.log");
  const std::string config = Settings::defaultPath();
  std::vector<std::string> args = {binary_.empty() ? std::string(KP_DEMO_API_PATH) : binary_, "--port", "0", "--db",
                                   db, "--config", config};
  if (testHooks) args.push_back("--test-hooks");
  args.insert(args.end(), moreArguments_.begin(), moreArguments_.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Spawned rather than forked: a fork would first copy the page tables of this sanitized test
  // process, which cost more than the server's own start.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);  // the copy stays open
  if (captureLog) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  pid_t pid = -1;
  int spawned = 0;
  if (openFilesHard_ > 0) {
    // posix_spawn cannot set a limit: forked, the child sets it and runs the server.
    const int log = captureLog ? ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    const rlimit files{static_cast<rlim_t>(openFilesSoft_), static_cast<rlim_t>(openFilesHard_)};
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      if (log >= 0) ::dup2(log, STDERR_FILENO);
      ::setrlimit(RLIMIT_NOFILE, &files);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    if (pid < 0) spawned = errno;
    if (log >= 0) ::close(log);
  } else {
    spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(fds[0]);
    ADD_FAILURE() << "cannot start kp-demo-api: " << std::strerror(spawned);
    return;
  }
  pid_ = pid;

  // Read the listening line, waiting at most 60 seconds for it: a loaded two-core machine
  // seeding a fresh database under the sanitizers can take several seconds.
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (out.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the server ended before listening
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  const auto at = out.find(kListening);
  const auto colon = out.rfind(':', out.find('\n'));
  if (at == std::string::npos || colon == std::string::npos) {
    ADD_FAILURE() << "kp-demo-api did not report listening within 60 s; it printed: " << out;
    return;
  }
  port_ = std::atoi(out.c_str() + colon + 1);
  if (port_ <= 0) ADD_FAILURE() << "kp-demo-api reported no port: " << out;
  if (fresh && seeded.empty()) templates.make(testHooks, db);
#endif
}

DemoServer::~DemoServer() { stop(); }

void DemoServer::pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void DemoServer::resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void DemoServer::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);  // a paused server would not see the SIGTERM until then
    ::kill(pid_, SIGTERM);
    int status = 0;
    // A server that does not stop within five seconds is killed outright.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(10000);
    }
    pid_ = -1;
  }
}

std::string DemoServer::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string DemoServer::baseUrl() const { return "http://" + hostPort(); }

std::string DemoServer::dbPath() const { return dir_->file("demo.sqlite"); }

std::string DemoServer::log() const {
  std::ifstream in(dir_->file("server.log"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DemoServer::logWith(const std::string& text, double seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string now = log();
  while (now.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    ::usleep(20000);
    now = log();
  }
  return now;
}

void DemoServer::pointAppAtIt() const {
  Settings::shared().set("api.host", hostPort());
  Settings::shared().set("api.scheme", "http");
  Settings::shared().set("videoCloud.baseUrl", baseUrl());
}
