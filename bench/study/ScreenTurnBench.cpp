// The whole turn that shows a screen of the study road, against the demo server on loopback, at
// scale 2 in a 375 x 667 window, in process CPU time: the screen built and pushed, its request
// answered (the wait for the server is not CPU time of this process) and the reply put on it, laid
// out, its pictures loaded and its first frame drawn; then its second and later frames. The same
// screen is shown afresh each run, the process's first screen apart, medians and the worst after.
//   the task-item player   "单词与句型" of the class's task, its first item loaded
//   the class progress     a teacher's "任务查看" of a class task: the turn that opens it (built,
//                          laid out, drawn before its reply) and the turn that puts the reply of
//                          its pupils on it, apart; its first visit (after another screen of the
//                          road, the class's task page, was the process's first) and later visits
// Targets: the turn within 16.7 ms (the process's first screen within 3x that), the second frame
// within 1.5x of a later one. Run by hand: build/bench/study/bench_screen_turns
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../DemoServerSession.h"
#include "../FrameCpu.h"
#include "../WindowFrames.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/Kp_TaskInfo.h"
#include "classify/KpUtil.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "foundation/NSRunLoop.h"
#include "study/KpTaskItemController.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

void BM_TaskItemPlayerTurn(benchmark::State& state) {
  if (!DemoServerSession::shared().ready()) {
    state.SkipWithError("no demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  UIScreen::mainScreen().setSize({375, 667});
  FrameCpu::Runs runs;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    std::shared_ptr<KpTaskItemController> player;
    auto show = [&]() -> std::shared_ptr<UIView> {
      player = KpTaskItemController::create();
      player->teachingTaskId = "1111";
      player->bType = "1";
      player->ClassTextBookIdOrMyTextBookId = "1";
      auto nav = UINavigationController::initWithRootViewController(player);
      window->setRootViewController(nav);
      window->layoutTree();
      NSRunLoop::main().runUntil([&] { return !player->requestOut(); }, 10);
      NSRunLoop::main().runUntilIdle();
      window->layoutTree();
      return window;
    };
    runs.add(FrameCpu::measureTurn(state, show, CGSizeMake(375, 667), 2, 20));
    if (player->TeachingTaskItemId().value_or("").empty()) {
      state.SkipWithError("the player's first item did not load");
      return;
    }
    window->setRootViewController(nullptr);
    window.reset();
    state.ResumeTiming();
  }
  runs.report(state);
}
BENCHMARK(BM_TaskItemPlayerTurn)->Unit(benchmark::kMillisecond)->Iterations(9);

// Logs the session in as this user (the access token stays the session's).
bool logInAs(const std::string& mobile, const std::string& userName, const std::string& userType) {
  bool done = false, loggedIn = false;
  KpNetwork::POSTWithURL("/Account/Login",
                         Value{{"Mobile", mobile}, {"UserName", userName}, {"UserType", userType},
                               {"Password", KpUtil::encryptPassWord("123456")}},
                         [&](const Value& reply) {
                           NSUserDefaults::standardUserDefaults().setObject(reply["data"], "KpuserInfo");
                           loggedIn = reply.value("success", false) == true;
                           done = true;
                         },
                         [&](const Value&, const std::string&) { done = true; });
  NSRunLoop::main().runUntil([&] { return done; }, 10);
  return loggedIn;
}

void BM_ClassProgressTurn(benchmark::State& state) {
  if (!DemoServerSession::shared().ready()) {
    state.SkipWithError("no demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  if (!logInAs("13900000001", "laoshi", "Teacher-")) {
    state.SkipWithError("the demo teacher could not log in");
    return;
  }
  UIScreen::mainScreen().setSize({375, 667});
  WindowFrames frames;
  constexpr int kLater = 10;
  // The road's screen before it, the class's task page, when nothing was shown yet: the class
  // progress's first visit is then not the process's first screen.
  if (!FrameCpu::screenShown()) {
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto page = KpTaskPage::create();
    page->clsId = page->classId = "1";
    window->setRootViewController(UINavigationController::initWithRootViewController(page));
    window->layoutTree();
    NSRunLoop::main().runUntil([] { return false; }, 0.5);
    window->layoutTree();
    frames.draw(window);
    window->setRootViewController(nullptr);
    FrameCpu::screenShown() = true;
    FrameCpu::restAfterFirstScreen();
  }
  std::vector<double> open, reply, second, later, worstLater;
  double firstOpen = 0, firstReply = 0;
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    std::shared_ptr<Kp_TaskInfo> info;
    state.ResumeTiming();
    const double t0 = FrameCpu::nowMs();
    info = Kp_TaskInfo::create();
    info->clasId = "1";
    info->taskId = "1";
    window->setRootViewController(UINavigationController::initWithRootViewController(info));
    window->layoutTree();
    frames.draw(window);
    const double t1 = FrameCpu::nowMs();
    const bool arrived = NSRunLoop::main().runUntil([&] { return !info->taskArry.empty(); }, 10);
    window->layoutTree();
    frames.draw(window);
    const double t2 = FrameCpu::nowMs();
    state.PauseTiming();
    if (!arrived) {
      state.SkipWithError("the class task's pupils did not arrive");
      return;
    }
    double t = FrameCpu::nowMs();
    frames.draw(window);
    const double secondMs = FrameCpu::nowMs() - t;
    double sum = 0, worstMs = 0;
    for (int i = 0; i < kLater; ++i) {
      t = FrameCpu::nowMs();
      frames.draw(window);
      const double ms = FrameCpu::nowMs() - t;
      sum += ms;
      worstMs = std::max(worstMs, ms);
    }
    if (first) {
      firstOpen = t1 - t0;
      firstReply = t2 - t1;
      first = false;
    } else {
      open.push_back(t1 - t0);
      reply.push_back(t2 - t1);
      second.push_back(secondMs);
      later.push_back(sum / kLater);
      worstLater.push_back(worstMs);
    }
    // The pupils' photos that were asked for come in before the page goes.
    NSRunLoop::main().runUntil([] { return false; }, 0.3);
    window->setRootViewController(nullptr);
    window.reset();
    NSRunLoop::main().runUntilIdle();
    state.ResumeTiming();
  }
  logInAs("13800000001", "xiaoming", "Student-");
  state.counters["first_visit_open_turn_ms"] = firstOpen;
  state.counters["first_visit_reply_turn_ms"] = firstReply;
  state.counters["open_turn_ms"] = FrameCpu::median(open);
  state.counters["open_turn_worst_ms"] = FrameCpu::worst(open);
  state.counters["reply_turn_ms"] = FrameCpu::median(reply);
  state.counters["reply_turn_worst_ms"] = FrameCpu::worst(reply);
  state.counters["frame2_ms"] = FrameCpu::median(second);
  state.counters["later_frame_ms"] = FrameCpu::median(later);
  state.counters["later_frame_worst_ms"] = FrameCpu::worst(worstLater);
}
BENCHMARK(BM_ClassProgressTurn)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
