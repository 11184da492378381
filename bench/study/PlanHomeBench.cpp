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
#include <optional>
#include <string>
#include <vector>

#include "../DemoApiProcess.h"
#include "../DemoServerSession.h"
#include "../FrameCpu.h"
#include "../WindowHost.h"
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
// 2 and shown in a real window as the window draws the application (every visible window into the
// window's own pixels, then shown by the window's renderer), on the real clock as in the window (a
// swipe's speed and the slide's frames come at real times; the virtual clock's evenly spaced
// instants hide what a window's frames show). One app a process: the benchmarks share it.
class AppPlanHome {
 public:
  static AppPlanHome& shared() {
    static AppPlanHome home;
    return home;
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

  // Frames from now on are shown in `window` too (null: drawn into pixels only).
  void showIn(WindowHost* window) { shownIn_ = window && window->ok() ? window : nullptr; }

  // One frame of the application, as the window draws and shows it.
  void frame() {
    ++frames_;
    if (shownIn_) {
      shownIn_->frame();
      return;
    }
    ScreenSurface surface(reinterpret_cast<unsigned char*>(pixels_.data()), width_, height_, width_ * 4, kScale);
    UIKitHostBinding::drawApplication(surface.context());
  }
  long frames() const { return frames_; }

  // A swipe across the week card shown, as a person swipes it (a quick stroke over most of the
  // card), then the slide's frames until it has come to rest: the run loop runs for a 60th of a
  // second (replies, timers, the slide on the real clock), then a frame. True when the carousel
  // stands on the page next to the one it stood on, that way; `why` says what happened when not.
  bool swipe(SwipeDirection direction, UIDriver& driver, std::string& why) {
    const long before = flow_->currentPageIndex();
    const CGRect card = flow_->convertRectToView(flow_->bounds(), window_);
    const double y = CGRectGetMidY(card), reach = card.size.width * 0.3;
    const double x = CGRectGetMidX(card), sign = direction == SwipeDirection::Left ? 1 : -1;
    driver.drag(CGPointMake(x + sign * reach, y), CGPointMake(x - sign * reach, y), 0.15, 6);
    const auto scroll = flow_->scrollView();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      NSRunLoop::main().advance(1.0 / 60);
      frame();
    } while ((scroll->isDragging() || scroll->isDecelerating()) && std::chrono::steady_clock::now() < end);
    const long wanted = before + (direction == SwipeDirection::Left ? 1 : -1);
    if (flow_->currentPageIndex() == wanted) return true;
    why = "a swipe " + std::string(direction == SwipeDirection::Left ? "left" : "right") + " from week " +
          std::to_string(before + 1) + " ended on week " + std::to_string(flow_->currentPageIndex() + 1) +
          (scroll->isDecelerating() ? ", still sliding after 5 s" : "");
    return false;
  }

  static constexpr double kScale = 2;

 private:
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
    else if (flow_->numberOfPages() < 2) why_ = "the plan home has fewer than two weeks to swipe between";
    const CGSize points = UIScreen::mainScreen().bounds().size;
    width_ = static_cast<int>(points.width * kScale);
    height_ = static_cast<int>(points.height * kScale);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }

  pid_t pid_ = -1;
  std::string why_;
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<PagedFlowView> flow_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  WindowHost* shownIn_ = nullptr;
  long frames_ = 0;
};

// Heap bytes the allocator has handed out and not had back, in MB: what is kept, apart from what
// the allocator keeps resident after it was given back.
double heapInUseMb() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

// A benchmark that found the app not doing what it measures: the program exits non-zero.
bool& failed() {
  static bool failed = false;
  return failed;
}
void fail(benchmark::State& state, const std::string& why) {
  failed() = true;
  std::fprintf(stderr, "FAILED: %s\n", why.c_str());
  state.SkipWithError(why.c_str());
}

// The app's plan home swiped there and back: resident memory, heap in use and a later frame after
// 5, 100 and 1,000 round trips (KP_BENCH_SWIPE_TRIPS=N stops at N; a round trip takes about 1.5 s
// of real time). Every swipe must turn the page: one that does not stops the benchmark with an
// error. Then the window at rest gives back what it does not need: resident memory after that.
// Target: resident memory within 15 MB from 5 to 100 trips and from 100 to 1,000.
void BM_PlanHomeWeekSwipesMemory(benchmark::State& state) {
  std::vector<int> marks{5, 100, 1000};
  if (const char* trips = std::getenv("KP_BENCH_SWIPE_TRIPS"); trips && std::atoi(trips) > 0) {
    const int last = std::atoi(trips);
    std::erase_if(marks, [&](int m) { return m >= last; });
    marks.push_back(last);
  }
  for (auto _ : state) {
    AppPlanHome& home = AppPlanHome::shared();
    if (!home.why().empty()) return fail(state, home.why());
    WindowHost window;
    home.showIn(&window);
    UIDriver driver(home.window());
    home.frame();
    long moved = 0;
    std::string why;
    auto roundTrip = [&] {
      if (!home.swipe(SwipeDirection::Left, driver, why)) return false;
      ++moved;
      if (!home.swipe(SwipeDirection::Right, driver, why)) return false;
      ++moved;
      return true;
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
      while (trips < mark) {
        if (!roundTrip()) {
          home.showIn(nullptr);
          return fail(state, why + " (after " + std::to_string(moved) + " swipes that moved)");
        }
        ++trips;
      }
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
    state.counters["swipes_that_moved"] = static_cast<double>(moved);
    state.counters["swipes"] = 2.0 * trips;
    state.counters["kept_copies_mb"] = static_cast<double>(ScaledCopies::keptBytes()) / (1 << 20);
    // The window at rest: what the host gives back once nothing has happened for a while.
    UIKitHostBinding::giveBackAtRest();
    state.counters["rss_mb_at_rest"] = residentMb();
    state.counters["kept_copies_mb_at_rest"] = static_cast<double>(ScaledCopies::keptBytes()) / (1 << 20);
    state.counters["shown_in_window"] = window.ok() ? 1 : 0;
    home.showIn(nullptr);
  }
}
BENCHMARK(BM_PlanHomeWeekSwipesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The window's own drawing: 10 swipe round trips on the plan home with every frame shown in a real
// window through each of SDL's renderers, software (one thread, the window's shared-memory image)
// and OpenGL ("accelerated": on a machine without a GPU the GL library draws on the CPU, on threads
// of its own), and with no window ("none": the frames drawn into pixels alone, what the app's
// drawing and its other threads cost without any window). CPU seconds of the main thread and of
// the other threads over the trips, and per frame: what the user's machine spends on the frames,
// whichever thread spends it. The window's share is a renderer's figure less the one without.
void BM_PlanHomeSwipesWindowCpu(benchmark::State& state, const std::string& renderer) {
  for (auto _ : state) {
    AppPlanHome& home = AppPlanHome::shared();
    if (!home.why().empty()) return fail(state, home.why());
    std::optional<WindowHost> window;
    if (renderer != "none") {
      window.emplace(renderer);
      if (!window->ok()) {
        state.SkipWithError(window->why().c_str());
        return;
      }
      if (window->renderer() != renderer) {
        state.SkipWithError(("SDL gave the renderer " + window->renderer() + ", not " + renderer).c_str());
        return;
      }
    }
    home.showIn(window ? &*window : nullptr);
    UIDriver driver(home.window());
    for (int i = 0; i < 3; ++i) home.frame();  // the renderer's first frames set it up
    const long frames0 = home.frames();
    const double main0 = WindowHost::threadCpuSeconds(), all0 = WindowHost::processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::string why;
    for (int trip = 0; trip < 10; ++trip) {
      if (!home.swipe(SwipeDirection::Left, driver, why) || !home.swipe(SwipeDirection::Right, driver, why)) {
        home.showIn(nullptr);
        return fail(state, why);
      }
    }
    const double mainCpu = WindowHost::threadCpuSeconds() - main0;
    const double allCpu = WindowHost::processCpuSeconds() - all0;
    const double frames = static_cast<double>(home.frames() - frames0);
    home.showIn(nullptr);
    state.counters["main_thread_cpu_s"] = mainCpu;
    state.counters["other_threads_cpu_s"] = allCpu - mainCpu;
    state.counters["frames"] = frames;
    state.counters["cpu_ms_per_frame"] = frames > 0 ? allCpu * 1000 / frames : 0;
    state.counters["wall_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  }
}
BENCHMARK_CAPTURE(BM_PlanHomeSwipesWindowCpu, software, std::string("software"))
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_PlanHomeSwipesWindowCpu, opengl, std::string("opengl"))
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_PlanHomeSwipesWindowCpu, none, std::string("none"))
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failed() ? 1 : 0;
}
