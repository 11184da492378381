// The study plan home fed a recorded plan reply of 10 owners x 30 weeks, in a 375 x 667 window:
// - from the reply's text to the first drawn frame (decoded, owner pages and week cards built,
//   the window laid out and drawn), with the owner pages and week cards that took;
// - one owner's week carousel scrolled across its 30 cards in 10-point steps: ms per step (the
//   offset set and the window laid out, then also drawn), the worst step and the cards built on
//   the way, beside the same steps over a 1,000-row table.
// - one frame of the shown plan home at scale 1 and 2: the first, the second and the later ones
//   apart (CPU time).
// Targets: the carousel step within 2x of the table step and inside 16.7 ms; only the cards on
// screen built; a later frame under 2 ms of CPU; the first frame under 16.7 ms and the second
// within 1.5x of a later one. Run by hand: build/bench/study/bench_plan_home
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../DemoServerSession.h"
#include "../FrameCpu.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "pagedflow/PagedFlowView.h"
#include "render/ViewRenderer.h"
#include "study/Kp_PlanStudyController.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UIWindow.h"

namespace {

constexpr int kOwners = 10;
constexpr int kWeeks = 30;
constexpr double kStep = 10;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The plan reply as the demo server gives it, grown to 10 owners of 30 weeks each.
std::string recordedPlanReply() {
  Value owners = Value::array();
  for (int o = 1; o <= kOwners; ++o) {
    Value weeks = Value::array();
    const int defaultWeek = 1 + (o * 7) % kWeeks;
    for (int w = 1; w <= kWeeks; ++w) {
      weeks.push_back(Value{
          {"AllowPreview", 1},
          {"AllowReview", 1},
          {"Enabled", w <= defaultWeek ? 1 : 0},
          {"IsDefault", w == defaultWeek ? 1 : 0},
          {"TeachingContent", "<p><b>Unit " + std::to_string((w + 2) / 3) + " Colours</b>（正常模式）</p>"
                              "<p>单词：red, green, yellow, blue</p><p>句型与课文朗读，知识点讲解。</p>"},
          {"TeachingPlanId", o * 10 + 1},
          {"TeachingResult", "掌握本周单词和句型"},
          {"TextBookUnitPartId", o * 100 + (w + 2) / 3},
          {"WeekIndex", w},
          {"WeekIndexName", "第" + std::to_string(w) + "周"},
      });
    }
    owners.push_back(Value{
        {"ClassId", o == 1 ? Value(1) : Value(nullptr)},
        {"ClassName", o == 1 ? "三年级一班" : ""},
        {"TextBookName", "人教版PEP英语三年级上册 第" + std::to_string(o) + "册"},
        {"TextBookId", o},
        {"ClassTextBookIdOrMyTextBookId", o},
        {"DefaultWeekIndex", defaultWeek},
        {"Type", o == 1 ? 1 : 2},
        {"IsDefault", o == 1 ? 1 : 0},
        {"ClassTextBookId", o == 1 ? Value(1) : Value(nullptr)},
        {"code", 0},
        {"TeachingPlanWeekInfoList", weeks},
    });
  }
  return Value{{"success", true}, {"code", 0}, {"message", "操作成功"}, {"data", owners}}.dump();
}

// The plan home, counting the owner pages and week cards it is asked for.
class CountingPlanHome : public Kp_PlanStudyController {
 public:
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(
      const std::shared_ptr<UICollectionView>& collectionView, const NSIndexPath& indexPath) override {
    ++ownerPages;
    return Kp_PlanStudyController::collectionView_cellForItemAtIndexPath(collectionView, indexPath);
  }
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                      long index) override {
    ++cards;
    return Kp_PlanStudyController::flowView_cellForPageAtIndex(flowView, index);
  }
  long ownerPages = 0;
  long cards = 0;
};

void draw(const std::shared_ptr<UIWindow>& window) {
  cairo_surface_t* surface = ViewRenderer::renderToSurface(window);
  benchmark::DoNotOptimize(surface);
  cairo_surface_destroy(surface);
}

// A window on the virtual clock holding the plan home, its first request answered (the API host
// is a closed loopback port: the failure only adds the title bar).
struct Scene {
  Scene() {
    static FreshDataDirectory data;
    NSRunLoop::main().adoptCurrentThread();
    NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
    Log::shared().setEcho(false);
    Settings::shared().set("api.scheme", "http");
    Settings::shared().set("api.host", "127.0.0.1:9");
    UIScreen::mainScreen().setSize({375, 667});
    window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    home = std::make_shared<CountingPlanHome>();
    nav = UINavigationController::initWithRootViewController(home);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->layoutTree();
    NSRunLoop::main().runUntil([] { return false; }, 0.5);
    NSRunLoop::main().advance(3);
  }
  ~Scene() {
    window.reset();
    NSRunLoop::main().setClock(nullptr);
  }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<CountingPlanHome> home;
};

void BM_PlanHomeReplyToFirstFrame(benchmark::State& state) {
  const std::string reply = recordedPlanReply();
  double firstMs = 0, totalMs = 0;
  long firstOwnerPages = 0, firstCards = 0;
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene;
    scene.home->ownerPages = scene.home->cards = 0;
    state.ResumeTiming();
    auto t0 = Clock::now();
    scene.home->handlePlanReply(parseJSON(reply).value_or(Value()));
    scene.window->layoutTree();
    draw(scene.window);
    const double ms = msSince(t0);
    state.PauseTiming();
    if (first) {
      firstMs = ms;
      firstOwnerPages = scene.home->ownerPages;
      firstCards = scene.home->cards;
      first = false;
    }
    totalMs += ms;
    state.ResumeTiming();
  }
  state.counters["reply_bytes"] = static_cast<double>(reply.size());
  state.counters["first_ms"] = firstMs;
  state.counters["mean_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["owner_pages_built"] = static_cast<double>(firstOwnerPages);
  state.counters["cards_built"] = static_cast<double>(firstCards);
  state.counters["cards_in_reply"] = kOwners * kWeeks;
}
BENCHMARK(BM_PlanHomeReplyToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// CPU time of one frame of the plan home with its reply shown (10 owners x 30 weeks), drawn into
// one surface at scale 1 and at scale 2: the first and the second frame after the screen is built
// and the mean of the frames after them (the same screen drawn again, as the window does at rest
// or while a timer ticks), each screen built afresh. Targets: the first frame under 16.7 ms, the
// second within 1.5x of a later one, a later one under 2 ms of CPU.
void BM_PlanHomeFrames(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  const int later = 50;
  FrameCpu::Runs runs;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene;
    scene.home->handlePlanReply(parseJSON(recordedPlanReply()).value_or(Value()));
    NSRunLoop::main().advance(1);
    scene.window->layoutTree();
    runs.add(FrameCpu::measure(state, scene.window, CGSizeMake(375, 667), scale, later));
    state.ResumeTiming();
  }
  runs.report(state);
}
BENCHMARK(BM_PlanHomeFrames)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

struct Steps {
  std::vector<double> layoutMs;  // offset set and window laid out
  std::vector<double> drawnMs;   // the same, then drawn
  double mean(const std::vector<double>& v) const {
    double t = 0;
    for (double x : v) t += x;
    return v.empty() ? 0 : t / static_cast<double>(v.size());
  }
  double worst(const std::vector<double>& v) const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

// Steps the scroll view from `from` to `to` along `horizontal`, timing each step twice: laid out
// only, then laid out and drawn (the second pass walks the same offsets again).
Steps stepThrough(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIScrollView>& scroll, double to,
                  bool horizontal) {
  Steps s;
  for (int pass = 0; pass < 2; ++pass) {
    scroll->setContentOffset({0, 0});
    window->layoutTree();
    for (double at = kStep; at <= to; at += kStep) {
      auto t0 = Clock::now();
      scroll->setContentOffset(horizontal ? CGPoint{at, 0} : CGPoint{0, at});
      window->layoutTree();
      if (pass == 1) draw(window);
      (pass == 0 ? s.layoutMs : s.drawnMs).push_back(msSince(t0));
    }
  }
  return s;
}

void BM_PlanHomeCarouselStepBesideTableStep(benchmark::State& state) {
  Steps carousel, table;
  long cardsBuilt = 0;
  double distance = 0;
  for (auto _ : state) {
    Scene scene;
    scene.home->handlePlanReply(parseJSON(recordedPlanReply()).value_or(Value()));
    scene.window->layoutTree();
    NSRunLoop::main().advance(1);  // the carousels go to their default weeks
    auto flow = std::dynamic_pointer_cast<PagedFlowView>(
        scene.window->viewWithTag(Kp_PlanStudyController::kCarouselTag));
    if (!flow || !flow->scrollView()) {
      state.SkipWithError("no week carousel on screen");
      return;
    }
    auto scroll = flow->scrollView();
    distance = (kWeeks - 1) * flow->pageSize().width;
    scene.home->cards = 0;
    carousel = stepThrough(scene.window, scroll, distance, true);
    cardsBuilt = scene.home->cards;

    // The same number of steps down a plain 1,000-row table filling the same window.
    class Rows : public UITableViewDataSource {
     public:
      long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 1000; }
      std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                       const NSIndexPath& ip) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("cell");
        if (!cell) cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Subtitle, "cell");
        cell->textLabel()->setText("row " + std::to_string(ip.row()));
        cell->detailTextLabel()->setText("detail");
        return cell;
      }
    };
    auto tableWindow = UIWindow::create(CGRectMake(0, 0, 375, 667));
    auto rows = std::make_shared<Rows>();
    auto list = UITableView::create(tableWindow->bounds());
    list->setDataSource(rows);
    tableWindow->addSubview(list);
    tableWindow->layoutTree();
    table = stepThrough(tableWindow, list, distance, false);
  }
  state.counters["steps"] = static_cast<double>(carousel.layoutMs.size());
  state.counters["carousel_step_ms"] = carousel.mean(carousel.layoutMs);
  state.counters["table_step_ms"] = table.mean(table.layoutMs);
  state.counters["ratio"] = table.mean(table.layoutMs) > 0 ? carousel.mean(carousel.layoutMs) / table.mean(table.layoutMs) : 0;
  state.counters["carousel_drawn_ms"] = carousel.mean(carousel.drawnMs);
  state.counters["table_drawn_ms"] = table.mean(table.drawnMs);
  state.counters["drawn_ratio"] =
      table.mean(table.drawnMs) > 0 ? carousel.mean(carousel.drawnMs) / table.mean(table.drawnMs) : 0;
  state.counters["carousel_worst_drawn_ms"] = carousel.worst(carousel.drawnMs);
  state.counters["cards_built_scrolling"] = static_cast<double>(cardsBuilt);
}
BENCHMARK(BM_PlanHomeCarouselStepBesideTableStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
