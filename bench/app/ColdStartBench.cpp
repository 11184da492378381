// Cold start of the app binary, as a timed command: from starting the process to its first frame
// shown in a real window (the screenshot file of a one-line driver script appearing: the app's
// window draws the frame, shows it and reads it back), for
//   floor   a bare program linked with the app's libraries that opens a window of the same size
//           (SDL, a renderer, a streaming texture), draws one frame with Cairo and Pango into it,
//           shows it and writes it as a PNG,
//   choice  kp-app on a fresh data folder: the pupil/teacher choice,
//   shell   kp-app with a stored log-in: the automatic log-in against the demo server on
//           loopback, up to the side-menu shell's first frame,
//   plan    the same, up to the first frame that shows the week plan (its own request answered).
// The window is on a private Xvfb display that the benchmark starts (or on DISPLAY when Xvfb is not
// installed), at scale 2. Without any display, or with --headless, the runs are headless (no
// window: the app and the floor open no video device) and the figures say so: a window's opening
// (about half a second for a bare SDL window) is then left out.
// Each is run --runs times (default 9), in turn (floor, choice, shell, plan, floor, ...); the median
// and the worst are reported beside the floor's. --app names another build of kp-app (an older
// one, say) whose runs are taken in the same turns, for before and after.
//   kp-bench-coldstart [--runs N] [--keep DIR] [--app PATH] [--headless]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/host/XvfbServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& logFile) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Milliseconds from the start of the process until `frame` exists; -1 when it never came. A
// windowed app runs on after its script: it is stopped once the frame is there.
double timeToFrame(const std::vector<std::string>& args, const std::string& frame, const std::string& log) {
  fs::remove(frame);
  const auto start = Clock::now();
  const pid_t pid = spawn(args, log);
  if (pid < 0) return -1;
  double ms = -1;
  while (true) {
    if (exists(frame)) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (exists(frame)) ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      return ms;
    }
    if (Clock::now() - start > std::chrono::seconds(60)) break;  // a run that never draws
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Let the file be written whole, then stop whatever still runs.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms;
}

double median(std::vector<double> v) {
  v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double worst(const std::vector<double>& v) {
  if (std::find(v.begin(), v.end(), -1.0) != v.end()) return -1;
  return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

// Each run's own ratio to the floor run just before it (the machine's speed drifts less
// within one turn than across the whole call).
std::vector<double> ratios(const std::vector<double>& runs, const std::vector<double>& floor) {
  std::vector<double> out;
  for (std::size_t i = 0; i < runs.size() && i < floor.size(); ++i)
    out.push_back(runs[i] > 0 && floor[i] > 0 ? runs[i] / floor[i] : -1);
  return out;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server startServer(const std::string& dir) {
  Server s;
  const std::string out = dir + "/server.out";
  s.pid = spawn({KP_DEMO_API_PATH, "--db", dir + "/demo.sqlite", "--port", "0"}, out);
  for (int i = 0; i < 600 && s.port == 0; ++i) {
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      const auto at = line.find("listening on ");
      if (at != std::string::npos) s.port = std::atoi(line.substr(line.rfind(':') + 1).c_str());
    }
    if (s.port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::string keep, other;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--app" && i + 1 < argc) {
      other = argv[++i];
    } else if (a == "--headless") {
      headless = true;
    } else {
      std::cerr << "usage: " << argv[0] << " [--runs N] [--keep DIR] [--app PATH] [--headless]\n";
      return 2;
    }
  }
  std::string dir = keep;
  if (dir.empty()) {
    char tmpl[] = "/tmp/kp-coldstart-XXXXXX";
    dir = ::mkdtemp(tmpl) ? tmpl : "/tmp/kp-coldstart";
  }
  fs::create_directories(dir);
  // No sound device is needed.
  ::setenv("KP_AUDIO_SINK", "fakesink", 0);
  // The window: on a private X server, else on the display given; headless without either.
  std::optional<XvfbServer> xvfb;
  std::string where;
  if (!headless) {
    xvfb.emplace(1024, 1600);
    if (!xvfb->display().empty()) {
      ::setenv("DISPLAY", xvfb->display().c_str(), 1);
      where = "a window on a private Xvfb display " + xvfb->display();
    } else if (const char* given = std::getenv("DISPLAY"); given && *given) {
      where = std::string("a window on DISPLAY ") + given;
    } else {
      headless = true;
    }
  }
  if (headless) ::unsetenv("DISPLAY"), ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  const std::string log = dir + "/runs.log";

  Server server = startServer(dir);
  if (server.port == 0) {
    std::cerr << "the demo server did not start (see " << dir << "/server.out)\n";
    if (server.pid > 0) {
      ::kill(server.pid, SIGTERM);
      int status = 0;
      ::waitpid(server.pid, &status, 0);
    }
    return 1;
  }
  const std::string api = "http://127.0.0.1:" + std::to_string(server.port);

  writeFile(dir + "/choice.txt", "screenshot choice.png\n");
  writeFile(dir + "/login.txt",
            "tap label \"学生\"\ntap \"手机号\"\ntype \"13800000001\"\ntap \"用户名\"\ntype \"xiaoming\"\n"
            "tap \"密码\"\ntype \"123456\"\ntap \"登录\"\nwait \"学习统计\" 20\n");
  writeFile(dir + "/shell.txt", "wait \"学习统计\" 20\nscreenshot shell.png\n");
  writeFile(dir + "/plan.txt", "wait \"教学内容\" 20\nscreenshot plan.png\n");

  // One log-in leaves the stored state that the shell runs start from.
  const std::string stored = dir + "/stored";
  fs::remove_all(stored);
  std::vector<std::string> login = {KP_APP_PATH, "--headless", "--script", dir + "/login.txt", "--out", dir,
                                    "--data-dir", stored, "--api", api};
  if (const pid_t p = spawn(login, log); p > 0) {
    int status = 0;
    ::waitpid(p, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::cerr << "log-in run failed (see " << log << ")\n";
  }

  struct App {
    std::string path, name;
    std::vector<double> choice, shell, plan;
  };
  std::vector<App> apps = {{KP_APP_PATH, "this build", {}, {}, {}}};
  if (!other.empty()) apps.push_back({other, other, {}, {}, {}});
  std::vector<double> floor;
  for (int i = 0; i < runs; ++i) {
    floor.push_back(headless ? timeToFrame({KP_FLOOR_PATH, dir + "/floor.png"}, dir + "/floor.png", log)
                             : timeToFrame({KP_FLOOR_PATH, "--window", "2", dir + "/floor.png"}, dir + "/floor.png", log));
    for (auto& app : apps) {
      // The app running NAME.txt on a data folder, timed to the NAME.png the script writes.
      auto timed = [&](const std::string& name, const std::string& data) {
        std::vector<std::string> args{app.path, "--script", dir + "/" + name + ".txt", "--out", dir,
                                      "--data-dir", data, "--api", api};
        if (headless) args.insert(args.begin() + 1, "--headless");
        else args.insert(args.end(), {"--scale", "2"});
        return timeToFrame(args, dir + "/" + name + ".png", log);
      };
      const std::string fresh = dir + "/fresh";
      fs::remove_all(fresh);
      app.choice.push_back(timed("choice", fresh));
      app.shell.push_back(timed("shell", stored));
      app.plan.push_back(timed("plan", stored));
    }
  }
  ::kill(server.pid, SIGTERM);
  int status = 0;
  ::waitpid(server.pid, &status, 0);

  bool allDrew = median(floor) >= 0;
  std::printf("cold start to the first drawn frame, %d runs (ms): median, worst; ratio to the floor run beside it\n",
              runs);
  if (headless)
    std::printf("HEADLESS: no window; the window's opening and showing the frame are left out\n");
  else
    std::printf("in %s at scale 2: the window opened, the frame drawn and shown in it\n", where.c_str());
  std::printf("  floor  (same libraries, one frame)     %8.1f %8.1f\n", median(floor), worst(floor));
  for (const auto& app : apps) {
    const std::vector<double> c = ratios(app.choice, floor), s = ratios(app.shell, floor),
                              p = ratios(app.plan, floor);
    std::printf("%s\n", app.name.c_str());
    std::printf("  choice (first frame, fresh data)       %8.1f %8.1f   %.2fx (worst %.2fx)\n", median(app.choice),
                worst(app.choice), median(c), worst(c));
    std::printf("  shell  (automatic log-in, loopback)    %8.1f %8.1f   %.2fx (worst %.2fx)\n", median(app.shell),
                worst(app.shell), median(s), worst(s));
    std::printf("  plan   (the shell showing its weeks)   %8.1f %8.1f   %.2fx (worst %.2fx)\n", median(app.plan),
                worst(app.plan), median(p), worst(p));
    allDrew = allDrew && median(app.choice) >= 0 && median(app.shell) >= 0 && median(app.plan) >= 0;
  }
  if (keep.empty()) fs::remove_all(dir);
  return allDrew ? 0 : 1;
}
