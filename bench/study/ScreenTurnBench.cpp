// The whole turn that shows a screen of the study road, against the demo server on loopback, at
// scale 2 in a 375 x 667 window, in process CPU time: the screen built and pushed, its request
// answered (the wait for the server is not CPU time of this process) and the reply put on it, laid
// out, its pictures loaded and its first frame drawn; then its second and later frames. The same
// screen is shown afresh each run, the process's first screen apart, medians and the worst after.
//   the task-item player   "单词与句型" of the class's task, its first item loaded
// Targets: the turn within 16.7 ms (the process's first screen within 3x that), the second frame
// within 1.5x of a later one. Run by hand: build/bench/study/bench_screen_turns
#include <benchmark/benchmark.h>

#include <memory>

#include "../DemoServerSession.h"
#include "../FrameCpu.h"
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

}  // namespace

BENCHMARK_MAIN();
