// Scrolls a 1,000-row table by 10,000 points in steps, by setting the offset and by finger
// drags through the window, and reports the cells the data source had to build and the time
// each step took (the frame budget is 16.7 ms). A list of one-row sections with footers (the
// shape of a list of questions by day) at 1,000 and at 10,000 sections, in one run: ms per
// 100-point step and their ratio (target at most 1.5), and reloadData with the first layout
// apart from the text measuring of the row heights that the data source does before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"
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

// One row per section, as high as its text wraps (measured once, as the screens do), and a
// 10-point footer view per section.
class Days : public UITableViewDataSource, public UITableViewDelegate {
 public:
  explicit Days(int count) {
    const std::string words = "Every Sunday morning Tom and his little sister walk together along the river past the old library ";
    for (int i = 0; i < count; ++i)
      texts.push_back(std::to_string(i + 1) + ". " + words.substr(0, static_cast<std::size_t>(20 + (i * 37) % 80)));
  }
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override { return static_cast<long>(texts.size()); }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 1; }
  void measure() {
    NSTextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(12);
    heights.clear();
    for (const auto& t : texts)
      heights.push_back(std::max(boundingRectWithSize(t, {190, 1000}, NSStringDrawingUsesLineFragmentOrigin, attributes).size.height + 10, 40.0));
  }
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) override {
    if (heights.size() != texts.size()) measure();
    return heights[static_cast<std::size_t>(ip.section())];
  }
  double tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&, long) override { return 10; }
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tv, long) override {
    return UIView::create(CGRectMake(0, 0, tv->bounds().size.width, 10));
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override {
    auto cell = tv->dequeueReusableCellWithIdentifier("day");
    if (!cell) cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "day");
    cell->textLabel()->setText(texts[static_cast<std::size_t>(ip.section())]);
    return cell;
  }
  std::vector<std::string> texts;
  std::vector<double> heights;
};

struct DaysScene {
  explicit DaysScene(int count) {
    NSRunLoop::main().adoptCurrentThread();
    NSRunLoop::main().setClock(std::make_shared<VirtualClock>());
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    table = UITableView::create(CGRectMake(20, 108, 335, 549));
    days = std::make_shared<Days>(count);
    table->setDataSource(days);
    table->setDelegate(days);
    window->addSubview(table);
  }
  // The data source's text measuring, in ms.
  double measure() {
    auto t0 = Clock::now();
    days->measure();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  // reloadData and the first layout, in ms.
  double reload() {
    auto t0 = Clock::now();
    table->reloadData();
    window->layoutTree();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  // ms per 100-point step over `steps` steps from `from`.
  double steps(double from, int count) {
    table->setContentOffset({0, from});
    table->layoutIfNeeded();
    auto t0 = Clock::now();
    for (int i = 1; i <= count; ++i) {
      table->setContentOffset({0, from + 100.0 * i});
      table->layoutIfNeeded();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / count;
  }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<Days> days;
};

void BM_DaySections1000vs10000(benchmark::State& state) {
  DaysScene few(1000), many(10000);
  const double fewText = few.measure(), manyText = many.measure();
  const double fewReload = few.reload(), manyReload = many.reload();
  // The whole small list, and as many steps through the middle of the large one.
  const int count = static_cast<int>((few.table->contentSize().height - few.table->bounds().size.height) / 100);
  const double middle = many.table->contentSize().height / 2;
  double fewMs = 0, manyMs = 0;
  for (auto _ : state) {
    fewMs += few.steps(0, count);
    manyMs += many.steps(middle, count);
  }
  const auto n = static_cast<double>(std::max<long>(state.iterations(), 1));
  state.counters["ms_per_step_1000"] = fewMs / n;
  state.counters["ms_per_step_10000"] = manyMs / n;
  state.counters["ratio"] = fewMs > 0 ? manyMs / fewMs : 0;
  state.counters["reload_ms_1000"] = fewReload;
  state.counters["reload_ms_10000"] = manyReload;
  state.counters["text_ms_1000"] = fewText;
  state.counters["text_ms_10000"] = manyText;
}
BENCHMARK(BM_DaySections1000vs10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
