#pragma once
// A clean app environment whose web API host is a loopback server of the test's own.
#include "LoopbackServer.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/Settings.h"
#include "network/KpAccessToken.h"
#include "network/KpToast.h"
#include "support/TestEnv.h"

class NetworkFixture : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    KpToast::clear();
    KpAccessToken::reset();
  }
  void TearDown() override {
    NSBundle::mainBundle().setBundleIdentifier("");
    KpTest::TearDown();
  }
  // Starts the server and points the app at it.
  void startServer() {
    server.start();
    Settings::shared().set("api.scheme", "http");
    Settings::shared().set("api.host", server.host());
  }
  void pointAtClosedPort() {
    Settings::shared().set("api.host", "127.0.0.1:" + std::to_string(closedLoopbackPort()));
  }
  static bool logHas(const std::string& line) {
    for (const auto& l : Log::shared().lines())
      if (l == line) return true;
    return false;
  }
  static bool logHasPrefix(const std::string& prefix) {
    for (const auto& l : Log::shared().lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  LoopbackServer server;
};
