// The exam screen's turns with a paper of 25 groups beside one of 1,600, in process CPU time at
// scale 2 in a 375 x 667 window, the two sizes in turn several times (so a slow stretch of a shared
// machine falls on both), medians and the worst:
//   opening     the whole turn the pupil waits for once the reply's text is in: the text read
//               (decoded), the test's records made, the screen's handling, layout and the first
//               frame drawn (the wait for the server is not this process's CPU time); target: at
//               1,600 groups within 2x of 25;
//   read        the reply's text read into the reply and the test's records, the opening's first
//               step, timed again apart;
//   frames      the second frame and a later one; target: a later frame at 1,600 within 1.5x of 25;
//   idle check  the window's check whether anything on it animates, run whenever nothing is to be
//               drawn; the same target;
//   page turn   a swipe's slide to the next page played to its end, laid out and drawn.
// The counter "pages_built_*" is how many pages exist once the test has opened. The paper is the
// demo server's weekly test (every kind of group and question), its groups repeated; the screen's
// own request goes to a closed port, so only the recorded reply builds pages. The opening's
// figures are also printed, one line.
//
// BM_WeeklyTestTurn: the weekly test of 25 groups through FrameCpu, the process's first screen
// apart: the turn that pushes the screen (built, its request sent, laid out, its pictures loaded,
// drawn as it waits; "open_") and the whole turn that puts its reply on it (the text read, the
// pages near built, laid out, their pictures loaded, the first frame drawn; "reply_"); target:
// each within 16.7 ms.
//
// BM_WeeklyTestOpeningSteps25vs1600: the weekly test of 25 and of 1,600 groups opened as the
// window opens it: pushed, its request answered by a loopback server, the run loop stepped as the
// window's host steps it (what is ready, else a step of idle work, then a frame at scale 2) on the
// real clock for 3 s; each step's main-thread CPU time: the longest (median and worst of two
// openings, the process's first opening of each size apart) and the steps over a frame; target:
// no step over 16.7 ms.
// Run by hand: build/bench/training/bench_exam_pages
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <httplib.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../FrameCpu.h"
#include "../WindowFrames.h"
#include "../DemoServerSession.h"
#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "network/KpNetwork.h"
#include "render/ViewRenderer.h"
#include "exam/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

constexpr std::size_t kGroups = 40;
std::size_t gGroups = kGroups;
// CPU time of the process, in milliseconds.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double msSince(double t0) { return cpuMs() - t0; }

// The weekly test's reply from the demo server, its groups repeated to kGroups; "" when the
// server did not answer.
std::string recordedPaper() {
  // Asked for once: the groups are grown from the same answer for every size.
  static const Value answer =
      askDemoServer("/Examination/ET", Value{{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  Value reply = answer;
  Value& data = reply["data"];
  if (!data.is_object() || !data["apiQuestionGroupList"].is_array() || data["apiQuestionGroupList"].empty()) {
    std::fprintf(stderr, "the demo server's weekly test: %s\n", reply.dump().substr(0, 300).c_str());
    return {};
  }
  const Value groups = data["apiQuestionGroupList"];
  Value grown = Value::array();
  long long questions = 0;
  for (std::size_t i = 0; i < gGroups; ++i) {
    grown.push_back(groups[i % groups.size()]);
    if (grown.back()["apiQuestionList"].is_array()) questions += static_cast<long long>(grown.back()["apiQuestionList"].size());
  }
  data["apiQuestionGroupList"] = grown;
  data["TotalQuestions"] = questions;
  data["GroupIndex"] = 0;
  data["IsShow"] = true;
  return reply.dump();
}

// The weekly exercise's training screen pushed as the window's first screen, laid out.
std::shared_ptr<KpZTrainingViewController> pushTraining(UIWindow& window) {
  auto training = std::make_shared<KpZTrainingViewController>();
  training->type = "9";
  training->weekIndex = "1";
  training->teachingPlanId = "11";
  training->where = "xitixunlian";
  window.setRootViewController(UINavigationController::initWithRootViewController(training));
  window.layoutTree();
  return training;
}

// A window showing the weekly exercise's training screen, its own paper request answered.
std::pair<std::shared_ptr<UIWindow>, std::shared_ptr<KpZTrainingViewController>> openTraining() {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto training = pushTraining(*window);
  NSRunLoop::main().runUntil([&] { return training->examRequestDone; }, 10);
  return {window, training};
}

// The paper of `groups` groups as the demo server would send it; "" without the server.
std::string paperOf(std::size_t groups) {
  gGroups = groups;
  std::string paper = recordedPaper();
  gGroups = kGroups;
  return paper;
}

// The phone's screen on a virtual clock and the two papers to compare; false (the benchmark
// skipped) when the demo server gives none.
bool openPapers(benchmark::State& state, std::size_t smallGroups, std::size_t largeGroups, std::string& small,
                std::string& large) {
  Settings::shared().set("api.host", "127.0.0.1:9");
  UIScreen::mainScreen().setSize({375, 667});
  NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
  small = paperOf(smallGroups);
  large = paperOf(largeGroups);
  if (small.empty() || large.empty()) {
    NSRunLoop::main().setClock(nullptr);
    state.SkipWithError("no paper from the demo server (build kp-demo-api or set KP_BENCH_API)");
    return false;
  }
  return true;
}

// The reply's text handed to the screen as its request's completion does it.
void handReply(KpZTrainingViewController& training, const std::string& paper) { training.etReplyText(paper); }

// The reply's text read as the opening reads it first.
void readReply(const std::string& paper) {
  auto read = KpZTestTrain::initWithReplyText(paper);
  benchmark::DoNotOptimize(read);
}

struct Turns {
  double recordsMs = 0, openingMs = 0, secondMs = 0, laterMs = 0, idleCheckUs = 0, pageTurnMs = 0;
  double pagesBuilt = 0;
};

// One opening of the paper: the window shown with its request answered, then the reply handled
// and drawn, then the frames after it, the idle check and one page turn.
Turns openAndTurn(const std::string& paper) {
  constexpr int kLater = 30, kChecks = 200;
  Turns out;
  auto [window, training] = openTraining();
  WindowFrames frames;
  frames.draw(window);  // the screen as it waits for its reply

  // Reading the reply, which the opening does first, timed apart.
  double t0 = cpuMs();
  readReply(paper);
  out.recordsMs = msSince(t0);

  t0 = cpuMs();
  handReply(*training, paper);
  window->layoutTree();
  frames.draw(window);
  out.openingMs = msSince(t0);
  auto pager = training->pager();
  for (const auto& page : pager->viewControllers) out.pagesBuilt += page ? 1 : 0;

  // The appearance sounds and coin of the opening end; the screen is at rest.
  NSRunLoop::main().advance(1);
  window->layoutTree();
  t0 = cpuMs();
  frames.draw(window);
  out.secondMs = msSince(t0);
  t0 = cpuMs();
  for (int i = 0; i < kLater; ++i) frames.draw(window);
  out.laterMs = msSince(t0) / kLater;

  bool animating = false;
  t0 = cpuMs();
  for (int i = 0; i < kChecks; ++i) animating = window->layer()->showsAnimation() || animating;
  out.idleCheckUs = msSince(t0) * 1e3 / kChecks;
  benchmark::DoNotOptimize(animating);

  t0 = cpuMs();
  if (pager->pageCount() > 1) pager->slideToViewControllerAtIndex(pager->currentPage + 1);
  NSRunLoop::main().advance(1.1);
  window->layoutTree();
  frames.draw(window);
  out.pageTurnMs = msSince(t0);

  window.reset();
  NSRunLoop::main().advance(1);
  return out;
}

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void BM_ExamTurns25vs1600(benchmark::State& state) {
  constexpr std::size_t kSizes[2] = {25, 1600};
  constexpr int kSamples = 7;
  std::string papers[2];
  if (!openPapers(state, kSizes[0], kSizes[1], papers[0], papers[1])) return;
  std::vector<double> records[2], opening[2], second[2], later[2], idle[2], turn[2];
  double built[2] = {0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    // One opening of each that is not counted: what the process keeps between screens is there.
    for (const auto& paper : papers) openAndTurn(paper);
    for (int i = 0; i < kSamples; ++i) {
      for (int size = 0; size < 2; ++size) {
        const Turns t = openAndTurn(papers[size]);
        records[size].push_back(t.recordsMs);
        opening[size].push_back(t.openingMs);
        second[size].push_back(t.secondMs);
        later[size].push_back(t.laterMs);
        idle[size].push_back(t.idleCheckUs);
        turn[size].push_back(t.pageTurnMs);
        built[size] = t.pagesBuilt;
      }
    }
    state.ResumeTiming();
  }
  NSRunLoop::main().setClock(nullptr);
  for (int size = 0; size < 2; ++size) {
    const std::string n = std::to_string(kSizes[size]);
    state.counters["pages_built_" + n] = built[size];
    state.counters["opening_cpu_ms_" + n] = medianOf(opening[size]);
    state.counters["opening_cpu_ms_max_" + n] = worst(opening[size]);
    state.counters["read_cpu_ms_" + n] = medianOf(records[size]);
    state.counters["frame2_cpu_ms_" + n] = medianOf(second[size]);
    state.counters["later_frame_cpu_ms_" + n] = medianOf(later[size]);
    state.counters["idle_check_us_" + n] = medianOf(idle[size]);
    state.counters["page_turn_cpu_ms_" + n] = medianOf(turn[size]);
    state.counters["page_turn_cpu_ms_max_" + n] = worst(turn[size]);
  }
  auto ratio = [](const std::vector<double>* v) {
    const double small = medianOf(v[0]);
    return small > 0 ? medianOf(v[1]) / small : 0;
  };
  state.counters["samples"] = kSamples;
  state.counters["reply_kb_25"] = static_cast<double>(papers[0].size()) / 1024;
  state.counters["reply_kb_1600"] = static_cast<double>(papers[1].size()) / 1024;
  state.counters["opening_ratio"] = ratio(opening);
  state.counters["later_frame_ratio"] = ratio(later);
  state.counters["idle_check_ratio"] = ratio(idle);
  state.counters["page_turn_ratio"] = ratio(turn);
  std::printf("opening, reply text to first frame: %zu groups median %.1f ms worst %.1f; %zu groups median %.1f ms "
              "worst %.1f; ratio %.2f (worst to worst %.2f)\n",
              kSizes[0], medianOf(opening[0]), worst(opening[0]), kSizes[1], medianOf(opening[1]), worst(opening[1]),
              ratio(opening), worst(opening[0]) > 0 ? worst(opening[1]) / worst(opening[0]) : 0);
}
BENCHMARK(BM_ExamTurns25vs1600)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WeeklyTestTurn(benchmark::State& state) {
  std::string paper, unused;
  if (!openPapers(state, 25, 1, paper, unused)) return;
  FrameCpu::Runs opens, replies;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    std::shared_ptr<KpZTrainingViewController> training;
    // The screen pushed: built, its request sent, laid out and drawn as it waits.
    opens.add(FrameCpu::measureTurn(
        state,
        [&]() -> std::shared_ptr<UIView> {
          training = pushTraining(*window);
          return window;
        },
        CGSizeMake(375, 667), 2, 0));
    NSRunLoop::main().runUntil([&] { return training->examRequestDone; }, 10);
    // The request's refusal toast is gone; the screen waits for its reply.
    NSRunLoop::main().advance(5);
    window->layoutTree();
    WindowFrames().draw(window);
    replies.add(FrameCpu::measureTurn(
        state,
        [&]() -> std::shared_ptr<UIView> {
          handReply(*training, paper);
          window->layoutTree();
          return window;
        },
        CGSizeMake(375, 667), 2, 10));
    window.reset();
    NSRunLoop::main().advance(1);
    state.ResumeTiming();
  }
  NSRunLoop::main().setClock(nullptr);
  opens.report(state, "open_");
  replies.report(state, "reply_");
}
BENCHMARK(BM_WeeklyTestTurn)->Unit(benchmark::kMillisecond)->Iterations(9);

// The main thread's CPU time, in milliseconds.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A loopback server answering the weekly test's paper request with the paper set last.
class PaperServer {
 public:
  PaperServer() {
    server_.Get(R"(/api/Examination/ET)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      res.set_content(paper_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PaperServer() {
    server_.stop();
    thread_.join();
  }
  void answerWith(const std::string& paper) {
    std::lock_guard<std::mutex> lock(mutex_);
    paper_ = paper;
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::string paper_;
  int port_ = 0;
};

// The weekly test opened as in the window: the screen pushed, its own request answered on loopback
// with the paper, the run loop stepped as the window's host steps it (what is ready run, idle work
// when nothing is, a frame drawn at scale 2 after anything ran) on the real clock for 3 s. Each
// step's main-thread CPU time: the longest, and how many took longer than a frame (16.7 ms).
struct Opening {
  double longestMs = 0;
  int overAFrame = 0;
  int steps = 0;
  bool shown = false;
};

Opening openAsTheWindowDoes(const std::string& paper, PaperServer& server) {
  Opening out;
  server.answerWith(paper);
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->makeKeyAndVisible();
  WindowFrames frames;
  auto step = [&](const std::function<bool()>& work) {
    const double t0 = threadCpuMs();
    const bool ran = work();
    if (ran) {
      window->layoutTree();
      frames.draw(window);
    }
    const double ms = threadCpuMs() - t0;
    if (!ran) return;
    ++out.steps;
    out.longestMs = std::max(out.longestMs, ms);
    out.overAFrame += ms > 1000.0 / 60;
  };
  std::shared_ptr<KpZTrainingViewController> training;
  step([&] {
    training = pushTraining(*window);
    return true;
  });
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    step([] {
      bool ran = false;
      const auto budget = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
      while (NSRunLoop::main().runOnce(0)) {
        ran = true;
        if (std::chrono::steady_clock::now() >= budget) break;
      }
      return ran || NSRunLoop::main().runIdleStep();
    });
    if (!NSRunLoop::main().hasPostedWork()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out.shown = training->examRequestDone && training->pager() && training->pager()->pageCount() > 1;
  window.reset();
  NSRunLoop::main().runUntilIdle();
  return out;
}

void BM_WeeklyTestOpeningSteps25vs1600(benchmark::State& state) {
  std::string papers[2];
  if (!openPapers(state, 25, 1600, papers[0], papers[1])) return;
  NSRunLoop::main().setClock(nullptr);
  static PaperServer server;
  Settings::shared().set("api.host", "127.0.0.1:" + std::to_string(server.port()));
  std::vector<double> longest[2], over[2];
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 3; ++i) {
      for (int size = 0; size < 2; ++size) {
        const Opening o = openAsTheWindowDoes(papers[size], server);
        if (!o.shown) {
          state.SkipWithError("the test did not open");
          return;
        }
        if (i == 0) {  // the process's first opening of each size apart
          state.counters[std::string("first_longest_step_cpu_ms_") + (size == 0 ? "25" : "1600")] = o.longestMs;
          continue;
        }
        longest[size].push_back(o.longestMs);
        over[size].push_back(o.overAFrame);
      }
    }
    state.ResumeTiming();
  }
  Settings::shared().set("api.host", "127.0.0.1:9");
  for (int size = 0; size < 2; ++size) {
    const std::string n = size == 0 ? "25" : "1600";
    state.counters["longest_step_cpu_ms_" + n] = medianOf(longest[size]);
    state.counters["longest_step_cpu_ms_max_" + n] = worst(longest[size]);
    state.counters["steps_over_a_frame_" + n] = medianOf(over[size]);
  }
}
BENCHMARK(BM_WeeklyTestOpeningSteps25vs1600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
