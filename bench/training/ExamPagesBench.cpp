// The exam reply of a 40-group paper to all its pages built, in milliseconds per page, beside
// decoding the reply's text into Value; target under 8 ms a page. Then the same for papers of
// 4 times the groups, 40 beside 160 and 100 beside 400 in one run: the cost of the large one over
// the small one's, target at most 4.5 (pages built in linear time). The paper is the demo
// server's weekly test (every kind of group and question), its groups repeated. The training
// screen sits in a 375 x 667 window; its own request goes to a closed port, so only the recorded
// reply builds pages.
// Run by hand: build/bench/training/bench_exam_pages
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <string>

#include "../DemoServerSession.h"
#include "foundation/Clock.h"
#include "exam/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

constexpr std::size_t kGroups = 40;
std::size_t gGroups = kGroups;
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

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

    auto t0 = Clock::now();
    auto decoded = parseJSON(paper);
    decodeMs += msSince(t0);
    auto t1 = Clock::now();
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

// Milliseconds to build all pages of a paper of `groups` groups (mean of `runs`), or -1.
double buildAllPages(std::size_t groups, int runs) {
  gGroups = groups;
  const std::string paper = recordedPaper();
  gGroups = kGroups;
  if (paper.empty()) return -1;
  double total = 0;
  for (int run = 0; run < runs; ++run) {
    auto [window, training] = openTraining();
    auto decoded = parseJSON(paper);
    auto t0 = Clock::now();
    training->etReply(*decoded);
    window->layoutTree();
    total += msSince(t0);
    window.reset();
    NSRunLoop::main().advance(1);
  }
  return total / runs;
}

void BM_ExamPagesFourTimesTheGroups(benchmark::State& state) {
  const auto small = static_cast<std::size_t>(state.range(0));
  Settings::shared().set("api.host", "127.0.0.1:9");
  UIScreen::mainScreen().setSize({375, 667});
  NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
  double smallMs = 0, largeMs = 0;
  for (auto _ : state) {
    smallMs = buildAllPages(small, 3);
    largeMs = buildAllPages(4 * small, 3);
  }
  NSRunLoop::main().setClock(nullptr);
  if (smallMs < 0 || largeMs < 0) {
    state.SkipWithError("no paper from the demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  state.counters["small_groups"] = static_cast<double>(small);
  state.counters["small_ms"] = smallMs;
  state.counters["large_ms"] = largeMs;
  state.counters["ratio"] = smallMs > 0 ? largeMs / smallMs : 0;
}
BENCHMARK(BM_ExamPagesFourTimesTheGroups)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
