// The exam reply of a 40-group paper to all its pages built, in milliseconds of CPU per page,
// beside decoding the reply's text into Value; target under 8 ms a page. Then papers of 25 and of
// 400 groups (16 times the groups), built in turn several times each, in CPU time: the median cost
// of the large one over the small one's: about 16 for pages built in linear time, about 256 for a
// build that grows with the square of the groups; the counter "reads_linear" is 1 below their
// geometric middle, 64, so that noise of a shared machine cannot flip the reading either way. The paper is the demo server's weekly
// test (every kind of group and question), its groups repeated. The training screen sits in a
// 375 x 667 window; its own request goes to a closed port, so only the recorded reply builds pages.
// CPU time of the process, so a busy machine slows neither size more than the other.
// Then the shown paper of 25 and of 1,600 groups (every page kept in the tree) drawn at scale 2:
// the first frame, the second and a later one apart, and the window's idle check (does anything
// on it animate?) that runs whenever nothing is to be drawn; target: a later frame and the idle
// check at 1,600 groups within 1.5x of 25.
// Run by hand: build/bench/training/bench_exam_pages
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../DemoServerSession.h"
#include "../FrameCpu.h"
#include "foundation/Clock.h"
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
  static const Value answer = [] {
    Value reply;
    if (!DemoServerSession::shared().ready()) return reply;
    bool done = false;
    KpNetwork::GETWithURL("/Examination/ET", Value{{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}},
                          [&](const Value& r) {
                            reply = r;
                            done = true;
                          },
                          [&](const Value&, const std::string&) { done = true; });
    NSRunLoop::main().runUntil([&] { return done; }, 20);
    return reply;
  }();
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

// A window showing the weekly exercise's training screen, its own paper request answered.
std::pair<std::shared_ptr<UIWindow>, std::shared_ptr<KpZTrainingViewController>> openTraining() {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto training = std::make_shared<KpZTrainingViewController>();
  training->type = "9";
  training->weekIndex = "1";
  training->teachingPlanId = "11";
  training->where = "xitixunlian";
  window->setRootViewController(UINavigationController::initWithRootViewController(training));
  window->layoutTree();
  NSRunLoop::main().runUntil([&] { return training->examRequestDone; }, 10);
  return {window, training};
}

void BM_ExamReplyToAllPagesBesideDecoding(benchmark::State& state) {
  const std::string paper = recordedPaper();
  if (paper.empty()) {
    state.SkipWithError("no paper from the demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  Settings::shared().set("api.host", "127.0.0.1:9");
  UIScreen::mainScreen().setSize({375, 667});
  NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
  double buildMs = 0, decodeMs = 0;
  std::size_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto [window, training] = openTraining();
    state.ResumeTiming();

    const double t0 = cpuMs();
    auto decoded = parseJSON(paper);
    decodeMs += msSince(t0);
    const double t1 = cpuMs();
    training->etReply(*decoded);
    buildMs += msSince(t1);

    state.PauseTiming();
    pages = training->pager() ? training->pager()->pageCount() : 0;
    window.reset();
    NSRunLoop::main().advance(1);
    state.ResumeTiming();
  }
  NSRunLoop::main().setClock(nullptr);
  const double perPage = static_cast<double>(state.iterations()) * kGroups;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["reply_bytes"] = static_cast<double>(paper.size());
  state.counters["build_ms_per_page"] = buildMs / perPage;
  state.counters["decode_ms_per_page"] = decodeMs / perPage;
  state.counters["ratio"] = decodeMs > 0 ? buildMs / decodeMs : 0;
}
BENCHMARK(BM_ExamReplyToAllPagesBesideDecoding)->Unit(benchmark::kMillisecond)->Iterations(10);

// The paper of `groups` groups as the demo server would send it; "" without the server.
std::string paperOf(std::size_t groups) {
  gGroups = groups;
  std::string paper = recordedPaper();
  gGroups = kGroups;
  return paper;
}

// CPU milliseconds to build all pages of the paper once (the reply handled, the window laid out).
double buildAllPages(const std::string& paper) {
  auto [window, training] = openTraining();
  auto decoded = parseJSON(paper);
  const double t0 = cpuMs();
  training->etReply(*decoded);
  window->layoutTree();
  const double ms = msSince(t0);
  window.reset();
  NSRunLoop::main().advance(1);
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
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

// 25 groups beside 400, each built kSamples times, the two sizes in turn (so a slow stretch of a
// shared machine falls on both), after one build of each that is not counted.
void BM_ExamPagesSixteenTimesTheGroups(benchmark::State& state) {
  constexpr std::size_t kSmall = 25, kLarge = 400;
  constexpr int kSamples = 9;
  std::string small, large;
  if (!openPapers(state, kSmall, kLarge, small, large)) return;
  std::vector<double> smallMs, largeMs;
  for (auto _ : state) {
    buildAllPages(small);
    buildAllPages(large);
    for (int i = 0; i < kSamples; ++i) {
      smallMs.push_back(buildAllPages(small));
      largeMs.push_back(buildAllPages(large));
    }
  }
  NSRunLoop::main().setClock(nullptr);
  const double s = median(smallMs), l = median(largeMs);
  state.counters["small_groups"] = kSmall;
  state.counters["large_groups"] = kLarge;
  state.counters["samples"] = static_cast<double>(smallMs.size());
  state.counters["small_cpu_ms"] = s;
  state.counters["large_cpu_ms"] = l;
  state.counters["small_cpu_ms_max"] = smallMs.empty() ? 0 : *std::max_element(smallMs.begin(), smallMs.end());
  state.counters["large_cpu_ms_max"] = largeMs.empty() ? 0 : *std::max_element(largeMs.begin(), largeMs.end());
  state.counters["ratio"] = s > 0 ? l / s : 0;
  const double linear = static_cast<double>(kLarge / kSmall);
  state.counters["linear_bound"] = linear;
  state.counters["reads_linear"] = s > 0 && l / s < linear * 4 ? 1 : 0;
}
BENCHMARK(BM_ExamPagesSixteenTimesTheGroups)->Unit(benchmark::kMillisecond)->Iterations(1);

// The paper shown (its reply handled, the window laid out and settled), drawn at scale 2, then its
// idle check asked `checks` times.
struct ShownPaper {
  FrameCpu frames;
  double idleCheckUs = 0;
};
ShownPaper drawShownPaper(benchmark::State& state, const std::string& paper) {
  constexpr int kLater = 30, kChecks = 200;
  auto [window, training] = openTraining();
  training->etReply(*parseJSON(paper));
  window->layoutTree();
  NSRunLoop::main().advance(1);
  window->layoutTree();
  ShownPaper out;
  state.PauseTiming();
  out.frames = FrameCpu::measure(state, window, CGSizeMake(375, 667), 2, kLater);
  state.ResumeTiming();
  bool animating = false;
  const double t0 = cpuMs();
  for (int i = 0; i < kChecks; ++i) animating = window->layer()->showsAnimation() || animating;
  out.idleCheckUs = msSince(t0) * 1e3 / kChecks;
  benchmark::DoNotOptimize(animating);
  window.reset();
  NSRunLoop::main().advance(1);
  return out;
}

// 25 groups beside 1,600, shown in turn kSamples times each: medians of each frame and of the
// idle check, and the large paper's over the small one's.
void BM_ExamFramesAndIdleCheck25vs1600(benchmark::State& state) {
  constexpr std::size_t kSmall = 25, kLarge = 1600;
  constexpr int kSamples = 3;
  std::string small, large;
  if (!openPapers(state, kSmall, kLarge, small, large)) return;
  std::vector<double> first[2], second[2], later[2], idle[2];
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      for (int size = 0; size < 2; ++size) {
        const ShownPaper shown = drawShownPaper(state, size == 0 ? small : large);
        first[size].push_back(shown.frames.firstMs);
        second[size].push_back(shown.frames.secondMs);
        later[size].push_back(shown.frames.laterMs);
        idle[size].push_back(shown.idleCheckUs);
      }
    }
  }
  NSRunLoop::main().setClock(nullptr);
  const char* names[2] = {"25", "1600"};
  for (int size = 0; size < 2; ++size) {
    state.counters[std::string("frame1_cpu_ms_") + names[size]] = median(first[size]);
    state.counters[std::string("frame2_cpu_ms_") + names[size]] = median(second[size]);
    state.counters[std::string("later_frame_cpu_ms_") + names[size]] = median(later[size]);
    state.counters[std::string("idle_check_us_") + names[size]] = median(idle[size]);
  }
  const double laterSmall = median(later[0]), idleSmall = median(idle[0]);
  state.counters["later_frame_ratio"] = laterSmall > 0 ? median(later[1]) / laterSmall : 0;
  state.counters["idle_check_ratio"] = idleSmall > 0 ? median(idle[1]) / idleSmall : 0;
}
BENCHMARK(BM_ExamFramesAndIdleCheck25vs1600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
