// Scrolls a 1,000-row table by 10,000 points in steps, by setting the offset and by finger
// drags through the window, and reports the cells the data source had to build and the time
// each step took (the frame budget is 16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

namespace {

class Rows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 1000; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override {
    auto cell = tv->dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
      cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Subtitle, "cell");
      ++built;
    }
    cell->textLabel()->setText("row " + std::to_string(ip.row()));
    cell->detailTextLabel()->setText("detail");
    return cell;
  }
  long built = 0;
};

struct Scene {
  Scene() {
    NSRunLoop::main().adoptCurrentThread();
    NSRunLoop::main().setClock(std::make_shared<VirtualClock>());
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    table = UITableView::create(window->bounds());
    rows = std::make_shared<Rows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutTree();
  }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<Rows> rows;
};

using Clock = std::chrono::steady_clock;

void report(benchmark::State& state, const std::vector<double>& stepMs, long built) {
  double total = 0, worst = 0;
  for (double ms : stepMs) {
    total += ms;
    worst = std::max(worst, ms);
  }
  state.counters["cells_built"] = static_cast<double>(built);
  state.counters["steps"] = static_cast<double>(stepMs.size());
  state.counters["ms_per_step"] = stepMs.empty() ? 0 : total / static_cast<double>(stepMs.size());
  state.counters["worst_step_ms"] = worst;
}

// Offsets set directly, `step` points at a time.
void BM_ScrollByOffset(benchmark::State& state) {
  const double step = static_cast<double>(state.range(0));
  std::vector<double> stepMs;
  long built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene;
    stepMs.clear();
    state.ResumeTiming();
    for (double y = step; y <= 10000; y += step) {
      auto t0 = Clock::now();
      scene.table->setContentOffset({0, y});
      stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    built = scene.rows->built;
  }
  report(state, stepMs, built);
}
BENCHMARK(BM_ScrollByOffset)->Arg(10)->Arg(44)->Arg(300)->Unit(benchmark::kMillisecond);

// A finger dragging up the screen 500 points at a time, 20 points per touch move.
void BM_ScrollByDrag(benchmark::State& state) {
  std::vector<double> stepMs;
  long built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene;
    stepMs.clear();
    state.ResumeTiming();
    while (scene.table->contentOffset().y < 10000 - 1) {
      scene.window->sendTouch(UITouchPhase::Began, {180, 600});
      for (int i = 1; i <= 25; ++i) {
        NSRunLoop::main().advance(0.016);
        auto t0 = Clock::now();
        scene.window->sendTouch(UITouchPhase::Moved, {180, 600 - 20.0 * i});
        stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
      NSRunLoop::main().advance(0.3);
      scene.window->sendTouch(UITouchPhase::Moved, {180, 100});
      scene.window->sendTouch(UITouchPhase::Ended, {180, 100});
    }
    built = scene.rows->built;
  }
  report(state, stepMs, built);
}
BENCHMARK(BM_ScrollByDrag)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
