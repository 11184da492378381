// The study plan home fed a recorded plan reply of 10 owners x 30 weeks, in a 375 x 667 window:
// - from the reply's text to the first drawn frame (decoded, owner pages and week cards built,
//   the window laid out and drawn), with the owner pages and week cards that took;
// - one owner's week carousel scrolled across its 30 cards in 10-point steps: ms per step (the
//   offset set and the window laid out, then also drawn), the worst step and the cards built on
//   the way, beside the same steps over a 1,000-row table.
// - one frame of the shown plan home at scale 1 and 2: the first, the second and the later ones
//   apart (CPU time).
// - the app's own plan home (started with a stored log-in against the demo server) with its first
//   week card swiped there and back 1,000 times (a swipe to the next week and one back, the frames
//   of each slide drawn at scale 2 as the window draws them): resident memory, heap in use and a
//   later frame after 5, 100 and 1,000 round trips.
// Targets: the carousel step within 2x of the table step and inside 16.7 ms; only the cards on
// screen built; a later frame under 2 ms of CPU; the first frame under 16.7 ms and the second
// within 1.5x of a later one; resident memory within 15 MB from 5 round trips to 100 and from 100
// to 1,000, the later frame within 10 %. Run by hand: build/bench/study/bench_plan_home (the swipes
// alone: --benchmark_filter=Swipes; about 30 minutes, KP_BENCH_SWIPE_TRIPS=100 for 3).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../DemoApiProcess.h"
#include "../DemoServerSession.h"
#include "../FrameCpu.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "pagedflow/PagedFlowView.h"
#include "render/ViewRenderer.h"
#include "app/AppDelegate.h"
#include "automation/ScriptRunner.h"
#include "automation/UIDriver.h"
#include "host/UIKitHostBinding.h"
#include "render/ScreenSurface.h"
#include "uikit/UIApplication.h"
#include "paint/ScaledCopies.h"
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

// CPU time of the turn that puts the plan reply (10 owners x 30 weeks) on the plan home and of its
// frames, drawn into one surface at scale 1 and at scale 2: the whole turn (the reply's text
// decoded, the owner pages and week cards built, laid out, pictures loaded, the first frame drawn),
// the second frame and the frames after them (the same screen drawn again, as the window does at
// rest or while a timer ticks), each screen built afresh; the process's first screen apart, then
// medians and the worst. Targets: the turn within 16.7 ms (the process's first within 3x that), the
// second frame within 1.5x of a later one, a later one under 2 ms of CPU.
void BM_PlanHomeFrames(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  const int later = 50;
  const std::string reply = recordedPlanReply();
  FrameCpu::Runs runs;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene;
    auto show = [&]() -> std::shared_ptr<UIView> {
      scene.home->handlePlanReply(parseJSON(reply).value_or(Value()));
      scene.window->layoutTree();
      return scene.window;
    };
    runs.add(FrameCpu::measureTurn(state, show, CGSizeMake(375, 667), scale, later));
    state.ResumeTiming();
  }
  runs.report(state);
}
BENCHMARK(BM_PlanHomeFrames)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(7);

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

// The app itself against the demo server, as a person starts it with a stored log-in: launched,
// logged in once through its log-in screen, then started again from what that log-in stored (the
// automatic log-in, the side-menu shell, the plan home with the demo server's weeks). On the plan
// home the first week card is swiped to the next week and back, each slide's frames drawn at scale
// 2 as the window draws the application (every visible window into the window's own pixels), on
// the real clock as in the window (a swipe's speed and the slide's frames come at real times; the
// virtual clock's evenly spaced instants hide what a window's frames show).
class AppPlanHome {
 public:
  AppPlanHome() {
    static FreshDataDirectory data;
    auto [pid, host] = startDemoApiProcess();
    pid_ = pid;
    if (host.empty()) {
      why_ = "no demo server (build kp-demo-api)";
      return;
    }
    NSRunLoop::main().adoptCurrentThread();
    NSRunLoop::main().setClock(nullptr);
    Log::shared().setEcho(false);
    Settings::shared().set("api.scheme", "http");
    Settings::shared().set("api.host", host);
    UIScreen::mainScreen().setSize({375, 667});
    auto& app = UIApplication::sharedApplication();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch();
    NSRunLoop::main().runOnce(0);
    ScriptRunner runner;
    const ScriptResult login = runner.run(
        "tap label \"学生\"\ntap \"手机号\"\ntype \"13800000001\"\ntap \"用户名\"\ntype \"xiaoming\"\n"
        "tap \"密码\"\ntype \"123456\"\ntap \"登录\"\nwait \"学习统计\" 30\n");
    if (!login.ok) {
      why_ = "log-in: " + login.message;
      return;
    }
    // Started again: the root screen the stored log-in asks for, up to the week plan.
    auto delegate = AppDelegate::APP();
    delegate->setRootViewController(AppDelegate::rootControllerForStoredLogin());
    const ScriptResult stored = runner.run("wait \"教学内容\" 30\n");
    if (!stored.ok) {
      why_ = "stored log-in: " + stored.message;
      return;
    }
    // What the start set off settles (replies, the first slides).
    NSRunLoop::main().runUntil([] { return false; }, 2);
    window_ = delegate->window;
    flow_ = std::dynamic_pointer_cast<PagedFlowView>(window_->viewWithTag(Kp_PlanStudyController::kCarouselTag));
    if (!flow_) why_ = "no week carousel on the plan home";
    const CGSize points = UIScreen::mainScreen().bounds().size;
    width_ = static_cast<int>(points.width * kScale);
    height_ = static_cast<int>(points.height * kScale);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }
  ~AppPlanHome() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& why() const { return why_; }
  const std::shared_ptr<PagedFlowView>& flow() const { return flow_; }
  const std::shared_ptr<UIWindow>& window() const { return window_; }

  // One frame of the application, as the window draws it.
  void frame() {
    ScreenSurface surface(reinterpret_cast<unsigned char*>(pixels_.data()), width_, height_, width_ * 4, kScale);
    UIKitHostBinding::drawApplication(surface.context());
  }
  // The frames of the next 0.6 s after a swipe, as the window draws them: the run loop runs for a
  // 60th of a second (replies, timers, the slide's animation on the real clock), then a frame.
  void slide() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
      NSRunLoop::main().advance(1.0 / 60);
      frame();
    }
  }

  static constexpr double kScale = 2;

 private:
  pid_t pid_ = -1;
  std::string why_;
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<PagedFlowView> flow_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// Heap bytes the allocator has handed out and not had back, in MB: what is kept, apart from what
// the allocator keeps resident after it was given back.
double heapInUseMb() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

// The app's plan home swiped there and back: resident memory, heap in use and a later frame after
// 5, 100 and 1,000 round trips (KP_BENCH_SWIPE_TRIPS=N stops at N; a round trip takes about 1.5 s
// of real time). Target: resident memory within 15 MB from 5 to 100 trips and from 100 to 1,000.
void BM_PlanHomeWeekSwipesMemory(benchmark::State& state) {
  std::vector<int> marks{5, 100, 1000};
  if (const char* trips = std::getenv("KP_BENCH_SWIPE_TRIPS"); trips && std::atoi(trips) > 0) {
    const int last = std::atoi(trips);
    std::erase_if(marks, [&](int m) { return m >= last; });
    marks.push_back(last);
  }
  for (auto _ : state) {
    AppPlanHome home;
    if (!home.why().empty()) {
      state.SkipWithError(home.why().c_str());
      return;
    }
    auto flow = home.flow();
    UIDriver driver(home.window());
    home.frame();
    long pagesSeen = 0;
    // As a person swipes: on the week card shown, to the next week and back.
    auto roundTrip = [&] {
      const long before = flow->currentPageIndex();
      const std::string week = "第" + std::to_string(before + 1) + "周";
      driver.swipe(SwipeDirection::Left, UILocator::text(week));
      home.slide();
      pagesSeen += flow->currentPageIndex() != before;
      driver.swipe(SwipeDirection::Right, UILocator::text("第" + std::to_string(flow->currentPageIndex() + 1) + "周"));
      home.slide();
      pagesSeen += flow->currentPageIndex() == before;
    };
    // A later frame: the mean CPU time of 50 frames of the screen at rest.
    auto laterMs = [&] {
      home.frame();
      const double t0 = FrameCpu::nowMs();
      for (int i = 0; i < 50; ++i) home.frame();
      return (FrameCpu::nowMs() - t0) / 50;
    };
    std::vector<double> mb, heap, later;
    int trips = 0;
    for (int mark : marks) {
      while (trips < mark) roundTrip(), ++trips;
      mb.push_back(residentMb());
      heap.push_back(heapInUseMb());
      later.push_back(laterMs());
      std::fprintf(stderr, "after %d round trips: %.1f MB resident, %.1f MB heap in use, later frame %.2f ms\n",
                   mark, mb.back(), heap.back(), later.back());
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const std::string n = std::to_string(marks[i]);
      state.counters["rss_mb_after_" + n] = mb[i];
      state.counters["heap_mb_after_" + n] = heap[i];
      state.counters["later_frame_ms_after_" + n] = later[i];
      if (i > 0) state.counters["rss_growth_mb_" + std::to_string(marks[i - 1]) + "_to_" + n] = mb[i] - mb[i - 1];
    }
    state.counters["swipes_that_moved"] = static_cast<double>(pagesSeen);
    state.counters["swipes"] = 2.0 * trips;
    state.counters["kept_copies_mb"] = static_cast<double>(ScaledCopies::keptBytes()) / (1 << 20);
  }
}
BENCHMARK(BM_PlanHomeWeekSwipesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
