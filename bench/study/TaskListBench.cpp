// The week task list's reply turn with 40 rows beside 4,000 (100 times the rows), in a 375 x 667
// window drawn at scale 2: the screen asks again for its list as it does on every appearance, a
// small loopback server in a process of its own answers with the demo server's week grown to that
// many rows (every fifth name long enough to wrap), and the turn runs from the request to the first
// frame drawn with the rows: the reply received and decoded on the client's worker, handled, the
// table reloaded and laid out, the frame drawn. The turn is the process's CPU time (the server's is
// not in it; the wait for the answer is not CPU time), and the main thread's part of it is given
// apart; then a later frame. The sizes in turn several times; medians, the worst, and the large
// over the small. The wall time of the turn, request to frame, is what the user waits for: the
// list server's answering and the loopback transfer are in it. Targets: the main thread's part at
// 4,000 rows within 2x of its part at 40 (it builds the rows on screen only); the whole turn at
// 4,000 rows under 100 ms of wall time (the reply's decoding grows with its size, on the worker).
// Run by hand: build/bench/study/bench_task_list
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../DemoServerSession.h"
#include "../WindowFrames.h"
#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "render/ViewRenderer.h"
#include "study/Kp_TwoController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const Value kListFields{{"TeachingPlanId", "11"}, {"WeekIndex", "1"}, {"ClassTextBookIdOrMyTextBookId", "1"}};

// The demo server's week with its task rows repeated to `rows`; "" without the server.
std::string weekOf(const Value& recorded, std::size_t rows) {
  Value reply = recorded;
  Value& data = reply["data"];
  if (!data.is_object() || !data["TeachingTaskInfos"].is_array() || data["TeachingTaskInfos"].empty()) return {};
  const Value infos = data["TeachingTaskInfos"];
  Value grown = Value::array();
  for (std::size_t r = 0; r < rows; ++r) {
    Value info = infos[r % infos.size()];
    const std::string name = stringValue(info["Name"]);
    info["Name"] = r % 5 == 4 ? name + " " + name + " " + name + " " + name + " " + name : name;
    grown.push_back(info);
  }
  data["TeachingTaskInfos"] = grown;
  return reply.dump();
}

// The list server's own process: answers the week's list with the body chosen last. POST
// /body/N stores body N, GET /use/N chooses it. Prints its port, then serves until killed.
int serveLists() {
  httplib::Server server;
  std::mutex mutex;
  std::string bodies[2], current;
  server.Get(R"(/api/TextBook/TeachingTaskList)", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    res.set_content(current, "application/json");
  });
  server.Post(R"(/body/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    bodies[req.matches[1] == "1" ? 1 : 0] = req.body;
    res.set_content("ok", "text/plain");
  });
  server.Get(R"(/use/(\d))", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    current = bodies[req.matches[1] == "1" ? 1 : 0];
    res.set_content("ok", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::printf("%d\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}

// This program started again as the list server; stopped with the benchmark.
class ListServer {
 public:
  ListServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::execl("/proc/self/exe", "bench_task_list", "--serve-lists", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[32];
    ssize_t n;
    while (out.find('\n') == std::string::npos && (n = ::read(fds[0], buf, sizeof buf)) > 0)
      out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    port_ = std::atoi(out.c_str());
  }
  ~ListServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool store(int which, const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Post("/body/" + std::to_string(which), body, "application/json");
    return res && res->status == 200;
  }
  bool answerWith(int which) {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/use/" + std::to_string(which));
    return res && res->status == 200;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void BM_TaskListTurn40vs4000(benchmark::State& state) {
  constexpr std::size_t kSizes[2] = {40, 4000};
  constexpr int kSamples = 9, kLater = 10;
  const Value recorded = askDemoServer("/TextBook/TeachingTaskList", kListFields);
  std::string weeks[2] = {weekOf(recorded, kSizes[0]), weekOf(recorded, kSizes[1])};
  if (weeks[0].empty() || weeks[1].empty()) {
    state.SkipWithError("no week from the demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  static ListServer server;
  if (server.port() <= 0 || !server.store(0, weeks[0]) || !server.store(1, weeks[1])) {
    state.SkipWithError("the list server did not start");
    return;
  }
  Settings::shared().set("api.host", "127.0.0.1:" + std::to_string(server.port()));
  UIScreen::mainScreen().setSize({375, 667});
  NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto list = std::make_shared<Kp_TwoController>();
  list->teachingPlanId = list->teachingPlanWeekId = "11";
  list->weekId = "1";
  list->ClassTextBookIdOrMyTextBookId = "1";
  server.answerWith(0);
  window->setRootViewController(UINavigationController::initWithRootViewController(list));
  window->layoutTree();
  NSRunLoop::main().runUntil([&] { return list->task.has_value(); }, 20);
  NSRunLoop::main().advance(1);
  WindowFrames frames;

  std::vector<double> turn[2], mainThread[2], later[2], wall[2];
  bool failed = false;
  auto sample = [&](int size, bool keep) {
    server.answerWith(size);
    const std::size_t rows = kSizes[size];
    const auto w0 = std::chrono::steady_clock::now();
    const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), p0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    list->viewWillAppear(false);
    const bool arrived =
        NSRunLoop::main().runUntil([&] { return list->task && list->task->taskInfosArray.size() == rows; }, 20);
    window->layoutTree();
    frames.draw(window);
    const double t1 = cpuMs(CLOCK_THREAD_CPUTIME_ID), p1 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    if (!arrived) failed = true;
    NSRunLoop::main().advance(1);
    window->layoutTree();
    frames.draw(window);
    const double l0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < kLater; ++i) frames.draw(window);
    const double l1 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    if (!keep) return;
    mainThread[size].push_back(t1 - t0);
    turn[size].push_back(p1 - p0);
    wall[size].push_back(wallMs);
    later[size].push_back((l1 - l0) / kLater);
  };
  for (auto _ : state) {
    sample(1, false);
    sample(0, false);
    for (int i = 0; i < kSamples; ++i) {
      sample(1, true);
      sample(0, true);
    }
  }
  window.reset();
  NSRunLoop::main().advance(1);
  NSRunLoop::main().setClock(nullptr);
  if (failed) {
    state.SkipWithError("a reply did not reach the list");
    return;
  }
  for (int size = 0; size < 2; ++size) {
    const std::string n = std::to_string(kSizes[size]);
    state.counters["turn_cpu_ms_" + n] = medianOf(turn[size]);
    state.counters["turn_wall_ms_" + n] = medianOf(wall[size]);
    state.counters["turn_wall_ms_max_" + n] = worst(wall[size]);
    state.counters["turn_cpu_ms_max_" + n] = worst(turn[size]);
    state.counters["main_thread_cpu_ms_" + n] = medianOf(mainThread[size]);
    state.counters["later_frame_cpu_ms_" + n] = medianOf(later[size]);
  }
  state.counters["samples"] = kSamples;
  state.counters["turn_ratio"] = medianOf(turn[0]) > 0 ? medianOf(turn[1]) / medianOf(turn[0]) : 0;
  state.counters["main_thread_ratio"] =
      medianOf(mainThread[0]) > 0 ? medianOf(mainThread[1]) / medianOf(mainThread[0]) : 0;
  state.counters["later_frame_ratio"] = medianOf(later[0]) > 0 ? medianOf(later[1]) / medianOf(later[0]) : 0;
}
BENCHMARK(BM_TaskListTurn40vs4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--serve-lists") return serveLists();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
