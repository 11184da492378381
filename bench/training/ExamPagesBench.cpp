// The exam reply of a 40-group paper to all its pages built, in milliseconds per page, beside
// decoding the reply's text into Value; target under 8 ms a page. The paper is the demo
// server's weekly test (every kind of group and question), its groups repeated to 40. The
// training screen sits in a 375 x 667 window; its own request goes to a closed port, so only
// the recorded reply builds pages.
// Run by hand: build/bench/training/bench_exam_pages
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "../DemoServerSession.h"
#include "foundation/Clock.h"
#include "training/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

constexpr std::size_t kGroups = 40;
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The weekly test's reply from the demo server, its groups repeated to kGroups; "" when the
// server did not answer.
std::string recordedPaper() {
  if (!DemoServerSession::shared().ready()) return {};
  Value reply;
  bool done = false;
  KpNetwork::GETWithURL("/Examination/ET", Value{{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}},
                        [&](const Value& r) {
                          reply = r;
                          done = true;
                        },
                        [&](const Value&, const std::string&) { done = true; });
  NSRunLoop::main().runUntil([&] { return done; }, 20);
  Value& data = reply["data"];
  if (!data.is_object() || !data["apiQuestionGroupList"].is_array() || data["apiQuestionGroupList"].empty()) {
    std::fprintf(stderr, "the demo server's weekly test: %s\n", reply.dump().substr(0, 300).c_str());
    return {};
  }
  const Value groups = data["apiQuestionGroupList"];
  Value grown = Value::array();
  long long questions = 0;
  for (std::size_t i = 0; i < kGroups; ++i) {
    grown.push_back(groups[i % groups.size()]);
    if (grown.back()["apiQuestionList"].is_array()) questions += static_cast<long long>(grown.back()["apiQuestionList"].size());
  }
  data["apiQuestionGroupList"] = grown;
  data["TotalQuestions"] = questions;
  data["GroupIndex"] = 0;
  data["IsShow"] = true;
  return reply.dump();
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

}  // namespace

BENCHMARK_MAIN();
