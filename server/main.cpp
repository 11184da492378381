// kp-demo-api: the demo web API on loopback.
//   --config FILE   settings (cipher key and token secret shared with the app)
//   --db FILE       SQLite database, created and seeded when missing (default: in memory)
//   --listen ADDR   address to listen on (default 127.0.0.1)
//   --port N        port (0: any free port; default from the settings)
//   --show-sent-codes  answer "/api/Test/LastSmsCode?Mobile=": the last verification code sent
//                   to a number, which a phone would receive by text message
//   --test-hooks    for tests only: what --show-sent-codes shows, the hooks that hold a submit
//                   and reset the log-in throttle, and the passwords of this run (seeded users
//                   included) hashed at a cheap test cost
//   --help          this usage
// Once listening it prints "kp-demo-api listening on ADDR:PORT" on stdout.
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Api.h"
#include "HttpServer.h"
#include "Reply.h"
#include "Routes.h"
#include "ServerContext.h"
#include "foundation/Settings.h"

namespace {

const char* const kUsage =
    "usage: kp-demo-api [--config FILE] [--db FILE] [--listen ADDR] [--port N] [--show-sent-codes]\n"
    "                   [--test-hooks] [--help]\n"
    "  --config FILE      settings (cipher key and token secret shared with the app)\n"
    "  --db FILE          SQLite database, created and seeded when missing (default: in memory)\n"
    "  --listen ADDR      address to listen on (default 127.0.0.1)\n"
    "  --port N           port (0: any free port; default from the settings)\n"
    "  --show-sent-codes  answer /api/Test/LastSmsCode?Mobile=NUMBER with the last code sent to it\n"
    "  --test-hooks       for tests only: the sent codes, hooks that hold a submit and reset the\n"
    "                     log-in throttle, and cheap password hashing\n";

int usage(const std::string& problem) {
  std::cerr << "kp-demo-api: " << problem << "\n" << kUsage;
  return 2;
}

bool parsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  port = std::stoi(text);
  return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  std::string configPath = Settings::defaultPath();
  ServerOptions options;
  std::string portText;
  std::string listen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--config") {
      if (!next(configPath)) return usage("--config needs a file");
    } else if (arg == "--db") {
      if (!next(options.dbPath)) return usage("--db needs a file");
    } else if (arg == "--listen") {
      if (!next(listen)) return usage("--listen needs an address");
    } else if (arg == "--port") {
      if (!next(portText)) return usage("--port needs a number");
    } else if (arg == "--show-sent-codes") {
      options.showSentCodes = true;
    } else if (arg == "--test-hooks") {
      options.testHooks = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      return usage("unknown argument " + arg);
    }
  }

  auto& settings = Settings::shared();
  if (!settings.load(configPath)) return usage("cannot read settings " + configPath);
  options.passwordCipherKey = settings.string("passwordCipherKey");
  options.tokenSecret = settings.string("tokenSecret");
  options.isShowReferrer = settings.integer("demoServer.isShowReferrer", 0);
  options.videoCloudUserId = settings.string("videoCloud.userId");
  options.videoCloudApiKey = settings.string("videoCloud.apiKey");
  options.tokensPerAddressPerHour = settings.integer("demoServer.tokensPerAddressPerHour", 3600);
  options.codeSendsPerAddressPerHour = settings.integer("demoServer.codeSendsPerAddressPerHour", 120);
  options.attemptsPerPupilPerDay = settings.integer("demoServer.attemptsPerPupilPerDay", 500);
  options.busyWaitSeconds = std::max(1, settings.integer("demoServer.busyWaitSeconds", 20));
  if (options.passwordCipherKey.size() != 8) return usage("passwordCipherKey must be 8 characters");
  if (options.tokenSecret.empty()) return usage("tokenSecret is missing");
  options.listen = listen.empty() ? settings.string("demoServer.listen", "127.0.0.1") : listen;
  if (portText.empty()) {
    options.port = settings.integer("demoServer.port", 8780);
  } else if (!parsePort(portText, options.port)) {
    // Said alone: the whole usage text would bury the one thing that is wrong.
    std::cerr << "kp-demo-api: --port " << portText
              << " is no port: give a number from 1 to 65535, or 0 for any free port\n";
    return 2;
  }

  // SIGINT/SIGTERM are taken by a thread of their own, which stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<ServerContext> context;
  try {
    context = std::make_unique<ServerContext>(options);
  } catch (const std::exception& e) {
    std::cerr << "kp-demo-api: " << e.what() << std::endl;
    return 1;
  }

  HttpServer server;
  // Method and path only: queries and bodies carry passwords, tokens and codes; of a request
  // that could not be read, only its length.
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::cerr << "kp-demo-api: " + HttpServer::describeForLog(req) + " " + std::to_string(res.status) + "\n";
  });
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // The API's paths and requests that could not be read answer with the envelope.
    const bool api = req.path.rfind("/api/", 0) == 0 || !HttpServer::current().headRead;
    if (!api || !res.body.empty()) return;
    const char* message = "请求失败";
    int code = ReplyCode::kFailed;
    if (res.status == 404) {
      message = "接口不存在";
      code = ReplyCode::kNoSuchPath;
    } else if (res.status == 413) {
      message = "请求内容过大";
    } else if (res.status == 400 || res.status == 411) {
      message = "请求格式不正确";
    }
    Api::sendEnvelope(res, Reply::fail(message, code), res.status);
  });
  // Before a large body is read: its head's token is one the server issued (a read only).
  server.setTokenCheck([&context](const std::string& token) { return context->auth().isIssued(token); });
  Api api(server, *context);
  registerAllRoutes(api);

  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(options.listen);
    if (port < 0) port = -1;
  } else if (!server.bind_to_port(options.listen, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "kp-demo-api: cannot listen on " << options.listen << ":" << options.port << std::endl;
    return 1;
  }

  std::thread stopper([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });

  std::cout << "kp-demo-api listening on " << options.listen << ":" << port << std::endl;
  const bool ok = server.listen_after_bind();
  // Wake the signal thread when the server ended on its own.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return ok ? 0 : 1;
}
