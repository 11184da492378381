// Cold start of the app binary, as a person at the screen sees it: from starting the process to
// the first frame the window shows with the screen asked for, for
//   floor   a bare program linked with the app's libraries that opens a window of the same size
//           (SDL, the app's renderer, a streaming texture), draws one frame with Cairo and Pango
//           into it and shows it,
//   choice  kp-app on a fresh data folder: the pupil/teacher choice,
//   shell   kp-app with a stored log-in: the automatic log-in against the demo server on
//           loopback, up to the first frame of the side-menu shell,
//   plan    the same, up to the first frame that shows the week plan (its own request answered).
// The app runs as a person starts it, with no script. Each frame its window shows is told to the
// benchmark through a socket (KP_PRESENT_FD); the benchmark reads that frame back from the X
// server, as any program watching the screen would, and stops the clock at the first one that
// looks like the screen asked for: within a few per cent of the pixels of that screen's picture,
// which a scripted run of the same build took first (its screenshot). The figure holds the
// process's start, the libraries' loading, the app's start, the window's opening, every frame
// the window showed before that one, and the reading back of the frame (the same for the floor).
// The window is on a private Xvfb display that the benchmark starts (or on DISPLAY when Xvfb is not
// installed), at scale 2. Without any display, or with --headless, the runs are headless (no
// window: the app and the floor open no video device, and the figures are to the scripted
// screenshot's file appearing) and the figures say so.
// Each is run --runs times (default 9), in turn (floor, choice, shell, plan, floor, ...); the median
// and the worst are reported beside the floor's. --app names another build of kp-app (an older
// one, say) whose runs are taken in the same turns, for before and after; --env NAME=VALUE sets a
// variable for that other build's runs alone (SDL_RENDER_DRIVER=opengl, say).
//   kp-bench-coldstart [--runs N] [--keep DIR] [--app PATH] [--env NAME=VALUE] [--headless]
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/host/XvfbServer.h"

// Last: the X11 headers define macros (None, Status, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// `reportFd`, when given, becomes the child's descriptor 3 and KP_PRESENT_FD names it; `extraEnv`
// (NAME=VALUE) is added to the child's environment.
pid_t spawn(const std::vector<std::string>& args, const std::string& logFile, int reportFd = -1,
            const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KP_PRESENT_FD=", 14) != 0) env.emplace_back(*e);
  if (reportFd >= 0) env.emplace_back("KP_PRESENT_FD=3");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (reportFd >= 0) posix_spawn_file_actions_adddup2(&actions, reportFd, 3);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stopProcess(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// A screen's picture as the window showed it (0x00RRGGBB a pixel), read from a PNG.
struct ScreenPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  static ScreenPicture fromPng(const std::string& path) {
    ScreenPicture p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      p.width = cairo_image_surface_get_width(s);
      p.height = cairo_image_surface_get_height(s);
      const int stride = cairo_image_surface_get_stride(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          p.pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu);
    }
    cairo_surface_destroy(s);
    return p;
  }
};

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Watches the display's windows from outside: what a window shows now, read back from the X server.
class ScreenWatcher {
 public:
  explicit ScreenWatcher(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(ignoreXErrors);  // a window that is not mapped yet, or gone, has nothing to read
  }
  ~ScreenWatcher() {
    if (x_) XCloseDisplay(x_);
  }
  bool ok() const { return x_ != nullptr; }
  // The share of the window's pixels that differ from `want` (1 when it cannot be read or differs
  // in size).
  double differs(unsigned long window, const ScreenPicture& want) {
    XImage* image = XGetImage(x_, window, 0, 0, want.width, want.height, AllPlanes, ZPixmap);
    if (!image) return 1;
    long off = 0;
    if (image->bits_per_pixel != 32) off = static_cast<long>(want.pixels.size());
    for (int y = 0; y < want.height && off < static_cast<long>(want.pixels.size()); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
      const std::uint32_t* wanted = want.pixels.data() + static_cast<std::size_t>(y) * want.width;
      for (int x = 0; x < want.width; ++x) off += !near(row[x], wanted[x]);
    }
    XDestroyImage(image);
    return want.pixels.empty() ? 1 : static_cast<double>(off) / static_cast<double>(want.pixels.size());
  }

 private:
  // Channels within a few steps: scaling and the display's depth may round.
  static bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
      if (d > 8 || d < -8) return false;
    }
    return true;
  }
  Display* x_;
};

// How much of a frame may differ from the screen's picture and still show that screen (a clock, a
// picture still loading, a caret's blink).
constexpr double kLooksLike = 0.03;

// Milliseconds from the start of the process until its window showed a frame that looks like
// one of `wants`; -1 when none did within a minute. `closest` gets the smallest share of differing
// pixels seen (what went wrong, when it never looked like it).
double timeToShown(const std::vector<std::string>& args, const std::vector<const ScreenPicture*>& wants,
                   ScreenWatcher& watcher, const std::string& log, double& closest,
                   const std::vector<std::string>& extraEnv = {}) {
  closest = 1;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  const auto start = Clock::now();
  const pid_t pid = spawn(args, log, fds[1], extraEnv);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  double ms = -1;
  std::string pending;
  unsigned long window = 0;
  auto look = [&] {
    for (const ScreenPicture* want : wants) {
      const double off = watcher.differs(window, *want);
      closest = std::min(closest, off);
      if (off <= kLooksLike) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return;
      }
    }
  };
  while (ms < 0 && Clock::now() - start < std::chrono::seconds(60)) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) {
      // A frame shown while its window was still being mapped could not be read: read it again.
      if (window != 0 && closest > kLooksLike) look();
      continue;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the process ended
    pending.append(buffer, static_cast<std::size_t>(n));
    // Only the latest frame told of matters: an earlier one is no longer on the screen.
    const auto last = pending.rfind('\n');
    if (last == std::string::npos) continue;
    const auto lineStart = pending.rfind('\n', last - 1);
    const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::string line = pending.substr(from, last - from);
    pending.erase(0, last + 1);
    const auto at = line.find(" window ");
    if (at == std::string::npos) continue;
    window = std::strtoul(line.c_str() + at + 8, nullptr, 10);
    look();
  }
  ::close(fds[0]);
  stopProcess(pid);
  return ms;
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
  std::vector<std::string> otherEnv;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--app" && i + 1 < argc) {
      other = argv[++i];
    } else if (a == "--env" && i + 1 < argc && std::strchr(argv[i + 1], '=')) {
      otherEnv.emplace_back(argv[++i]);
    } else if (a == "--headless") {
      headless = true;
    } else {
      std::cerr << "usage: " << argv[0] << " [--runs N] [--keep DIR] [--app PATH] [--env NAME=VALUE] [--headless]\n";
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
  std::optional<ScreenWatcher> watcher;
  if (!headless) {
    watcher.emplace(std::getenv("DISPLAY"));
    if (!watcher->ok()) {
      std::cerr << "cannot watch the display " << std::getenv("DISPLAY") << "\n";
      return 1;
    }
  }
  const std::string log = dir + "/runs.log";

  Server server = startServer(dir);
  if (server.port == 0) {
    std::cerr << "the demo server did not start (see " << dir << "/server.out)\n";
    if (server.pid > 0) stopProcess(server.pid);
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
    std::vector<std::string> env;
    std::vector<double> choice, shell, plan;
    // The screens' pictures, from a scripted run of this build (windowed runs).
    ScreenPicture choicePicture, shellPicture, planPicture;
  };
  std::vector<App> apps = {{KP_APP_PATH, "this build", {}, {}, {}, {}, {}, {}, {}}};
  if (!other.empty()) {
    std::string name = other;
    for (const auto& e : otherEnv) name += " " + e;
    apps.push_back({other, name, otherEnv, {}, {}, {}, {}, {}, {}});
  }
  const std::string fresh = dir + "/fresh";
  // The app on a data folder: running NAME.txt when `name` is given, else as a person starts it.
  auto appArgs = [&](const App& app, const std::string& name, const std::string& data) {
    std::vector<std::string> args{app.path, "--data-dir", data, "--api", api};
    if (!name.empty()) args.insert(args.end(), {"--script", dir + "/" + name + ".txt", "--out", dir});
    if (headless) args.insert(args.begin() + 1, "--headless");
    else args.insert(args.end(), {"--scale", "2"});
    return args;
  };
  const std::vector<std::string> floorArgs =
      headless ? std::vector<std::string>{KP_FLOOR_PATH, dir + "/floor.png"}
               : std::vector<std::string>{KP_FLOOR_PATH, "--window", "2", dir + "/floor.png"};
  ScreenPicture floorPicture;
  if (!headless) {
    // What each screen looks like, from a scripted run's screenshot.
    timeToFrame(floorArgs, dir + "/floor.png", log);
    floorPicture = ScreenPicture::fromPng(dir + "/floor.png");
    for (auto& app : apps) {
      const std::pair<const char*, ScreenPicture*> screens[] = {
          {"choice", &app.choicePicture}, {"shell", &app.shellPicture}, {"plan", &app.planPicture}};
      for (const auto& [name, picture] : screens) {
        fs::remove_all(fresh);
        const std::string file = dir + "/" + name + ".png";
        timeToFrame(appArgs(app, name, std::string(name) == "choice" ? fresh : stored), file, log);
        *picture = ScreenPicture::fromPng(file);
        if (picture->pixels.empty()) std::cerr << app.name << ": no picture of the " << name << " screen\n";
      }
    }
  }

  std::vector<double> floor;
  double closest = 1;
  auto shown = [&](const std::vector<std::string>& args, const std::vector<const ScreenPicture*>& wants,
                   const std::vector<std::string>& env, const char* what) {
    const double ms = timeToShown(args, wants, *watcher, log, closest, env);
    if (ms < 0)
      std::fprintf(stderr, "%s: no frame looked like the screen (closest: %.1f %% of the pixels differ)\n", what,
                   closest * 100);
    return ms;
  };
  for (int i = 0; i < runs; ++i) {
    floor.push_back(headless ? timeToFrame(floorArgs, dir + "/floor.png", log)
                             : shown(floorArgs, {&floorPicture}, {}, "floor"));
    for (auto& app : apps) {
      fs::remove_all(fresh);
      if (headless) {
        // Timed to the PNG the script writes.
        app.choice.push_back(timeToFrame(appArgs(app, "choice", fresh), dir + "/choice.png", log));
        app.shell.push_back(timeToFrame(appArgs(app, "shell", stored), dir + "/shell.png", log));
        app.plan.push_back(timeToFrame(appArgs(app, "plan", stored), dir + "/plan.png", log));
        continue;
      }
      app.choice.push_back(shown(appArgs(app, "", fresh), {&app.choicePicture}, app.env, "choice"));
      // The shell is shown once it is there with or without its week plan: a plan that comes
      // within a frame leaves no frame of the shell without it.
      app.shell.push_back(
          shown(appArgs(app, "", stored), {&app.shellPicture, &app.planPicture}, app.env, "shell"));
      app.plan.push_back(shown(appArgs(app, "", stored), {&app.planPicture}, app.env, "plan"));
    }
  }
  stopProcess(server.pid);

  bool allDrew = median(floor) >= 0;
  std::printf("cold start to the first frame shown with the screen, %d runs (ms): median, worst; ratio to the floor run beside it\n",
              runs);
  if (headless)
    std::printf("HEADLESS: no window; timed to a script's screenshot file, the window's opening left out\n");
  else
    std::printf("in %s at scale 2, the app started with no script: from exec to the frame read back from the X\n"
                "server that looks like the screen (within %.0f %% of its pixels)\n",
                where.c_str(), kLooksLike * 100);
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
