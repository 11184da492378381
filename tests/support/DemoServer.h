#pragma once
// Starts kp-demo-api on a free loopback port with a fresh database for the length of a test,
// and stops it (kill + reap) when destroyed.
#include <memory>
#include <string>

#include "support/TestEnv.h"

class DemoServer {
 public:
  explicit DemoServer(bool testHooks = true);
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  int port() const { return port_; }
  std::string hostPort() const;  // "127.0.0.1:PORT"
  std::string baseUrl() const;   // "http://127.0.0.1:PORT"
  std::string dbPath() const;
  // Points the app's settings at this server ("api.host", "api.scheme").
  void pointAppAtIt() const;

 private:
  std::unique_ptr<TempDir> dir_;
  int pid_ = -1;
  int port_ = 0;
};
