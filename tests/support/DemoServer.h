#pragma once
// Starts kp-demo-api on a free loopback port with a freshly seeded database (a copy of the first
// one this process seeded) for the length of a test,
// and stops it (kill + reap) when destroyed.
#include <memory>
#include <string>
#include <vector>

#include "support/TestEnv.h"

class DemoServer {
 public:
  // `captureLog`: the server's log (stderr) goes to a file that log() reads, not to the test's.
  // `moreArguments` are added to the server's command line ("--show-sent-codes").
  // `binary`: another kp-demo-api to run ("": this build's own).
  explicit DemoServer(bool testHooks = true, bool captureLog = false, std::vector<std::string> moreArguments = {},
                      std::string binary = {});
  // A kp-demo-api built optimised and without the sanitizers, named by KP_DEMO_API_OPTIMISED
  // (scripts/test builds one), for a test whose measure the sanitizers' cost would swamp; "" when
  // there is none.
  static std::string optimisedBinary();
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Stops the server and starts it again on the same database (on another port).
  void restart();
  // As restart(), with the server's open-file limit set to `soft` and `hard`.
  void restartWithOpenFiles(long soft, long hard);
  // Freezes the server process (SIGSTOP) and lets it go on (SIGCONT): requests sent meanwhile are
  // answered only after resume(), so a test can act while a reply is surely on its way.
  void pause();
  void resume();

  int port() const { return port_; }
  std::string hostPort() const;  // "127.0.0.1:PORT"
  std::string baseUrl() const;   // "http://127.0.0.1:PORT"
  std::string dbPath() const;
  // What the server logged so far ("" unless captured).
  std::string log() const;
  // The log once it holds `text`, or after `seconds` (real time) without it: the server logs a
  // request after its reply is sent, so a client can hold the reply before the line is written.
  std::string logWith(const std::string& text, double seconds = 10) const;
  // Points the app's settings at this server ("api.host", "api.scheme", "videoCloud.baseUrl").
  void pointAppAtIt() const;

 private:
  void start();
  void stop();

  std::unique_ptr<TempDir> dir_;
  bool testHooks_ = true;
  bool captureLog_ = false;
  std::vector<std::string> moreArguments_;
  std::string binary_;
  long openFilesSoft_ = 0, openFilesHard_ = 0;  // 0: the test's own
  int pid_ = -1;
  int port_ = 0;
};
