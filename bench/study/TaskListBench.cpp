// The week task list's reply turn with 40 rows beside 4,000 (100 times the rows), in a 375 x 667
// window drawn at scale 2: the screen asks again for its list as it does on every appearance, a
// small loopback server answers with the demo server's week grown to that many rows (every fifth
// name long enough to wrap), and the turn runs from the request to the first frame drawn with the
// rows: the reply handled, the table reloaded and laid out, the frame drawn. The main thread's CPU
// time is the turn (the client decodes the reply on its worker, counted apart in the process's
// CPU time); then a later frame. The sizes in turn several times; medians, the worst, and the
// large over the small. Target: the turn at 4,000 rows within 2x of the turn at 40.
// Run by hand: build/bench/study/bench_task_list
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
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

// Answers the week's list with whatever body is current.
class ListServer {
 public:
  ListServer() {
    server_.Get(R"(/api/TextBook/TeachingTaskList)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ListServer() {
    server_.stop();
    thread_.join();
  }
  void answerWith(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = body;
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::string body_;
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
  Settings::shared().set("api.host", "127.0.0.1:" + std::to_string(server.port()));
  UIScreen::mainScreen().setSize({375, 667});
  NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto list = std::make_shared<Kp_TwoController>();
  list->teachingPlanId = list->teachingPlanWeekId = "11";
  list->weekId = "1";
  list->ClassTextBookIdOrMyTextBookId = "1";
  server.answerWith(weeks[0]);
  window->setRootViewController(UINavigationController::initWithRootViewController(list));
  window->layoutTree();
  NSRunLoop::main().runUntil([&] { return list->task.has_value(); }, 20);
  NSRunLoop::main().advance(1);
  WindowFrames frames;

  std::vector<double> turn[2], process[2], later[2];
  bool failed = false;
  auto sample = [&](int size, bool keep) {
    server.answerWith(weeks[size]);
    const std::size_t rows = kSizes[size];
    const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), p0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    list->viewWillAppear(false);
    const bool arrived =
        NSRunLoop::main().runUntil([&] { return list->task && list->task->taskInfosArray.size() == rows; }, 20);
    window->layoutTree();
    frames.draw(window);
    const double t1 = cpuMs(CLOCK_THREAD_CPUTIME_ID), p1 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    if (!arrived) failed = true;
    NSRunLoop::main().advance(1);
    window->layoutTree();
    frames.draw(window);
    const double l0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < kLater; ++i) frames.draw(window);
    const double l1 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    if (!keep) return;
    turn[size].push_back(t1 - t0);
    process[size].push_back(p1 - p0);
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
    state.counters["turn_cpu_ms_max_" + n] = worst(turn[size]);
    state.counters["turn_process_cpu_ms_" + n] = medianOf(process[size]);
    state.counters["later_frame_cpu_ms_" + n] = medianOf(later[size]);
  }
  state.counters["samples"] = kSamples;
  state.counters["turn_ratio"] = medianOf(turn[0]) > 0 ? medianOf(turn[1]) / medianOf(turn[0]) : 0;
  state.counters["later_frame_ratio"] = medianOf(later[0]) > 0 ? medianOf(later[1]) / medianOf(later[0]) : 0;
}
BENCHMARK(BM_TaskListTurn40vs4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
