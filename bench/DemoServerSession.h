#pragma once
// For benchmarks of app screens: app data in a fresh folder, and for those that talk to the demo
// server, the server in a child process for the length of the run (or the one KP_BENCH_API
// names) with the demo pupil logged in through the app's client on the main run loop. Sounds go to a null sink unless KP_AUDIO_SINK names one (as in
// the tests: a machine without a sound device otherwise spends tens of milliseconds per sound).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoApiProcess.h"
#include "classify/KpUtil.h"
#include "foundation/Log.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "network/KpNetwork.h"
#include "network/Kp_SeversRequset.h"

// App data (user defaults with the token, caches) in a fresh folder for the length of the run, so
// that a benchmark neither reads a stale token nor writes into a person's own app data.
class FreshDataDirectory {
 public:
  FreshDataDirectory() {
    char pattern[] = "/tmp/kp-bench-XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) path_ = made;
    if (path_.empty()) return;
    setNSHomeDirectory(path_);
    NSUserDefaults::standardUserDefaults().reload();
  }
  ~FreshDataDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

class DemoServerSession {
 public:
  static DemoServerSession& shared() {
    static DemoServerSession s;
    return s;
  }
  bool ready() const { return ready_; }
  ~DemoServerSession() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  DemoServerSession() {
    ::setenv("KP_AUDIO_SINK", "fakesink", 0);
    std::string host;
    if (const char* given = std::getenv("KP_BENCH_API"); given && *given) host = given;
#ifdef KP_DEMO_API_PATH
    if (host.empty()) host = startServer();
#endif
    if (host.empty()) return;
    NSRunLoop::main().adoptCurrentThread();
    Log::shared().setEcho(false);
    Settings::shared().set("api.scheme", "http");
    Settings::shared().set("api.host", host);
    auto& defaults = NSUserDefaults::standardUserDefaults();
    Kp_SeversRequset::create()->requesetWithAccess_tokenAndsuccess(nullptr, nullptr);
    NSRunLoop::main().runUntil([&] { return !defaults.stringForKey("token").empty(); }, 10);
    bool done = false, loggedIn = false;
    KpNetwork::POSTWithURL("/Account/Login",
                           Value{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"UserType", "Student-"},
                                 {"Password", KpUtil::encryptPassWord("123456")}},
                           [&](const Value& reply) {
                             defaults.setObject(reply["data"], "KpuserInfo");
                             loggedIn = reply.value("success", false) == true;
                             done = true;
                           });
    NSRunLoop::main().runUntil([&] { return done; }, 10);
    ready_ = loggedIn;
  }
  std::string startServer() {
    auto [pid, host] = startDemoApiProcess();
    pid_ = pid;
    return host;
  }
  FreshDataDirectory data_;
  int pid_ = -1;
  bool ready_ = false;
};

// A GET through the app's client against the session's server, its reply waited for on the main
// run loop; an empty value without the server or on a failure.
inline Value askDemoServer(const std::string& path, const Value& fields) {
  Value reply;
  if (!DemoServerSession::shared().ready()) return reply;
  bool done = false;
  KpNetwork::GETWithURL(path, fields,
                        [&](const Value& r) {
                          reply = r;
                          done = true;
                        },
                        [&](const Value&, const std::string&) { done = true; });
  NSRunLoop::main().runUntil([&] { return done; }, 20);
  return reply;
}
