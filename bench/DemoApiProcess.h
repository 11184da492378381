#pragma once
// The demo server in a child process on a free port, for the benchmarks that talk to it: its pid
// and "127.0.0.1:PORT", or pid -1 and no host when it did not start (or the benchmark was built
// without KP_DEMO_API_PATH). Its per-request log lines go to /dev/null.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "foundation/Settings.h"

inline std::pair<pid_t, std::string> startDemoApiProcess() {
#ifdef KP_DEMO_API_PATH
  int fds[2];
  if (::pipe(fds) != 0) return {-1, {}};
  const std::string config = Settings::defaultPath();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    if (int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
    ::execl(KP_DEMO_API_PATH, KP_DEMO_API_PATH, "--port", "0", "--config", config.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return {-1, {}};
  }
  std::string out;
  char buf[256];
  ssize_t n;
  while (out.find('\n') == std::string::npos && (n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  const auto colon = out.rfind(':', out.find('\n'));
  if (out.find("listening on ") == std::string::npos || colon == std::string::npos) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return {-1, {}};
  }
  return {pid, "127.0.0.1:" + std::to_string(std::atoi(out.c_str() + colon + 1))};
#else
  return {-1, {}};
#endif
}
