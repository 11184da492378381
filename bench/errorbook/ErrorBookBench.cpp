// - The wrong-question browser building a 30-group set, from the reply to all pages built,
//   beside the training screen building the same set (peer; target within 1.5x). Both get the
//   set from one small loopback server that answers every path with it.
// - A day list of 1,000 questions with measured row heights scrolled in 100-point steps, beside
//   the same list (same cells and footers) in fixed 40-point rows (floor): ms per step, worst
//   step (target under 8 ms).
// - The day list at 1,000 and at 10,000 questions in one run: ms per 100-point step over the
//   same distance (the large list from its middle) and their ratio (target at most 1.5), the first
//   pass (its rows measured as they come on screen) apart from the passes after it; and
//   the day list opened at both sizes, from its push to its first frame with the rows: its
//   request answered by the loopback server, the reply decoded, the records built, the table
//   reloaded, laid out and drawn (wall time, and CPU time), with the reload alone (from
//   reloadData, the records in hand) apart (target: the whole under 300 ms at 10,000).
// - The statistics charts: a 31-day line chart and a 5-week bar chart drawn per frame (target
//   under 8 ms).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <httplib.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chart/ChartView.h"
#include "errorbook/Kp_DetailErrorCellTableViewCell.h"
#include "errorbook/Kp_MyDetailErrorBookViewController.h"
#include "errorbook/MyErrorListViewController.h"
#include "errorbook/StudyCountTableViewCell.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "render/ViewRenderer.h"
#include "exam/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIGraphics.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// 30 groups of three choice questions and one two-blank fill-in, every one answered wrongly.
Value thirtyGroups() {
  Value groups = Value::array();
  long long id = 1;
  for (int g = 0; g < 30; ++g) {
    Value questions = Value::array();
    for (int k = 0; k < 4; ++k) {
      const bool fill = k == 3;
      Value options = Value::array();
      for (int a = 0; a < (fill ? 2 : 4); ++a) {
        options.push_back(Value{{"QuestionAnswerId", std::to_string(id++)},
                                {"Content", fill ? "answer" : "Option text number " + std::to_string(a)},
                                {"IsCorrect", a == 1 ? 1 : 0},
                                {"MyAnswer", fill ? "wrong" : ""}});
      }
      questions.push_back(Value{{"QuestionId", std::to_string(id)},
                                {"StudentExaminationQuestionId", std::to_string(id++)},
                                {"QuestionType", fill ? 3 : 1},
                                {"QuestionContent", "Question " + std::to_string(k + 1) + " of group " + std::to_string(g + 1) +
                                                        ": choose the word that fits the sentence best."},
                                {"Analysis", "The sentence asks for the present simple of the verb after a third person."},
                                {"MyAnswer", fill ? "wrong" : options[0]["QuestionAnswerId"].get<std::string>()},
                                {"IsCorrect", 0},
                                {"apiQuestionAnswerList", options}});
    }
    groups.push_back(Value{{"QuestionStemType", 0},
                           {"QuestionType", 0},
                           {"QuestionStemContent", "<p>Group " + std::to_string(g + 1) + ": read and choose.</p>"},
                           {"apiQuestionList", questions}});
  }
  return Value{{"StudentExaminationId", "1"}, {"TotalQuestions", 120}, {"GroupIndex", 0}, {"IsShow", true},
               {"apiQuestionGroupList", groups}};
}

// A loopback server answering the day list's path with the day's reply set last, and every other
// API path with the 30-group set.
struct SetServer {
  SetServer() {
    const std::string body = Value{{"success", true}, {"code", 0}, {"message", ""}, {"data", thirtyGroups()}}.dump();
    auto answer = [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); };
    server.Post(R"(/api/Examination/ShowErrorQuestions)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      res.set_content(dayReply, "application/json");
    });
    server.Get(R"(/api/.*)", answer);
    server.Post(R"(/api/.*)", answer);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~SetServer() {
    server.stop();
    thread.join();
  }
  void answerDayWith(std::string reply) {
    std::lock_guard<std::mutex> lock(mutex);
    dayReply = std::move(reply);
  }
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;
  std::string dayReply;
  int port = 0;
};

SetServer& setServer() {
  static SetServer server;
  return server;
}

struct Scene {
  Scene() {
    NSRunLoop::main().adoptCurrentThread();
    NSRunLoop::main().setClock(std::make_shared<VirtualClock>(1.7e9));
    Log::shared().setEcho(false);
    Settings::shared().set("api.scheme", "http");
    Settings::shared().set("api.host", "127.0.0.1:" + std::to_string(setServer().port));
    window = UIWindow::create(UIScreen::mainScreen().bounds());
    nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  ~Scene() { NSRunLoop::main().setClock(nullptr); }
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> nav;
};

void BM_BrowserBuilds30Groups(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    auto vc = MyErrorListViewController::create();
    vc->type = "5";
    scene.nav->pushViewController(vc, false);
    NSRunLoop::main().runUntil([&] { return vc->requestDone; }, 10);
    if (vc->pager()->pageCount() != 30) state.SkipWithError("not all pages built");
    scene.nav->popViewControllerAnimated(false);
  }
}
BENCHMARK(BM_BrowserBuilds30Groups)->Unit(benchmark::kMillisecond);

void BM_TrainingBuilds30Groups(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    auto vc = std::make_shared<KpZTrainingViewController>();
    vc->type = "9";
    scene.nav->pushViewController(vc, false);
    NSRunLoop::main().runUntil([&] { return vc->examRequestDone; }, 10);
    if (vc->pager()->pageCount() != 30) state.SkipWithError("not all pages built");
    scene.nav->popViewControllerAnimated(false);
  }
}
BENCHMARK(BM_TrainingBuilds30Groups)->Unit(benchmark::kMillisecond);

// ---- Day list

// The same 1,000 questions in rows 40 points high.
class FixedRows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  std::vector<std::string> texts;
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override { return static_cast<long>(texts.size()); }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 1; }
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return 40; }
  double tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&, long) override { return 10; }
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tv, long) override {
    return UIView::create(CGRectMake(0, 0, tv->width(), 10));
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override {
    auto cell = std::dynamic_pointer_cast<Kp_DetailErrorCellTableViewCell>(tv->dequeueReusableCellWithIdentifier("errortitltcell"));
    if (!cell) {
      auto views = UINib::loadNibNamed("Kp_DetailErrorCellTableViewCell");
      cell = std::dynamic_pointer_cast<Kp_DetailErrorCellTableViewCell>(views.front());
    }
    cell->name->setText(texts[static_cast<std::size_t>(ip.section())]);
    return cell;
  }
};

void scrollInSteps(benchmark::State& state, const std::shared_ptr<UITableView>& table) {
  std::vector<double> steps;
  for (auto _ : state) {
    table->setContentOffset(CGPointZero);
    table->layoutIfNeeded();
    const double end = table->contentSize().height - table->height();
    for (double y = 100; y <= end; y += 100) {
      const auto t0 = Clock::now();
      table->setContentOffset(CGPointMake(0, y));
      table->layoutIfNeeded();
      steps.push_back(msSince(t0));
    }
  }
  double total = 0, worst = 0;
  for (double s : steps) {
    total += s;
    worst = std::max(worst, s);
  }
  state.counters["ms_per_step"] = steps.empty() ? 0 : total / static_cast<double>(steps.size());
  state.counters["worst_step_ms"] = worst;
  std::sort(steps.begin(), steps.end());
  state.counters["p99_step_ms"] = steps.empty() ? 0 : steps[steps.size() * 99 / 100];
  state.counters["steps_per_pass"] = static_cast<double>(steps.size()) / static_cast<double>(std::max<long>(state.iterations(), 1));
}

std::vector<std::string> questions(int count) {
  std::vector<std::string> out;
  const std::string words = "Every Sunday morning Tom and his little sister walk together along the river past the old library ";
  for (int i = 0; i < count; ++i) out.push_back(std::to_string(i + 1) + ". " + words.substr(0, static_cast<std::size_t>(20 + (i * 37) % 80)));
  return out;
}

// The day list pushed with `count` questions, not yet reloaded.
std::shared_ptr<Kp_MyDetailErrorBookViewController> pushDayList(Scene& scene, int count) {
  Kp_MyDetailErrorBookViewController::registerNib();
  auto day = Kp_MyDetailErrorBookViewController::initWithNibName("Kp_MyDetailErrorBookViewController");
  day->requestState = true;  // the list is given here, not asked for
  scene.nav->pushViewController(day, false);
  for (const auto& t : questions(count)) day->errortitlearray.push_back(ErrorTitle::initWithDict(Value{{"QuestionContent", t}}));
  return day;
}

void BM_DayListMeasuredRows(benchmark::State& state) {
  Scene scene;
  auto day = pushDayList(scene, 1000);
  day->maintable->reloadData();
  scrollInSteps(state, day->maintable);
}
BENCHMARK(BM_DayListMeasuredRows)->Unit(benchmark::kMillisecond);

void BM_DayListFixedRows(benchmark::State& state) {
  Scene scene;
  Kp_DetailErrorCellTableViewCell::registerNib();
  auto rows = std::make_shared<FixedRows>();
  rows->texts = questions(1000);
  const double W = UIScreen::mainScreen().bounds().size.width, H = UIScreen::mainScreen().bounds().size.height;
  auto table = UITableView::create(CGRectMake(20, 108, W - 40, H - 118));
  table->separatorStyle = UITableViewCellSeparatorStyle::None;
  table->setDataSource(rows);
  table->setDelegate(rows);
  scene.window->addSubview(table);
  table->reloadData();
  scrollInSteps(state, table);
}
BENCHMARK(BM_DayListFixedRows)->Unit(benchmark::kMillisecond);

// ms per 100-point step over `steps` steps from `from`.
double stepsFrom(const std::shared_ptr<UITableView>& table, double from, int steps) {
  table->setContentOffset(CGPointMake(0, from));
  table->layoutIfNeeded();
  const auto t0 = Clock::now();
  for (int i = 1; i <= steps; ++i) {
    table->setContentOffset(CGPointMake(0, from + 100.0 * i));
    table->layoutIfNeeded();
  }
  return msSince(t0) / steps;
}

void BM_DayListScrollStep1000vs10000(benchmark::State& state) {
  Scene small, large;
  auto few = pushDayList(small, 1000), many = pushDayList(large, 10000);
  few->maintable->reloadData();
  many->maintable->reloadData();
  few->maintable->layoutIfNeeded();
  many->maintable->layoutIfNeeded();
  // The whole small list, and as many steps through the middle of the large one. The first pass
  // measures the rows as they come on screen; the passes after it walk rows already measured.
  const int steps = static_cast<int>((few->maintable->contentSize().height - few->maintable->height()) / 100);
  const double middle = many->maintable->contentSize().height / 2;
  const double fewFirstMs = stepsFrom(few->maintable, 0, steps);
  const double manyFirstMs = stepsFrom(many->maintable, middle, steps);
  double fewMs = 0, manyMs = 0;
  for (auto _ : state) {
    fewMs += stepsFrom(few->maintable, 0, steps);
    manyMs += stepsFrom(many->maintable, middle, steps);
  }
  const auto n = static_cast<double>(std::max<long>(state.iterations(), 1));
  state.counters["first_pass_ms_per_step_1000"] = fewFirstMs;
  state.counters["first_pass_ms_per_step_10000"] = manyFirstMs;
  state.counters["first_pass_ratio"] = fewFirstMs > 0 ? manyFirstMs / fewFirstMs : 0;
  state.counters["ms_per_step_1000"] = fewMs / n;
  state.counters["ms_per_step_10000"] = manyMs / n;
  state.counters["ratio"] = fewMs > 0 ? manyMs / fewMs : 0;
}
BENCHMARK(BM_DayListScrollStep1000vs10000)->Unit(benchmark::kMillisecond);

// The day list's reply with `count` questions, as the server sends it.
std::string dayReplyOf(int count) {
  Value list = Value::array();
  long long id = 1;
  for (const auto& t : questions(count)) {
    list.push_back(Value{{"QuestionContent", t}, {"QuestionId", std::to_string(id)},
                         {"StudentExaminationQuestionId", std::to_string(id)}});
    ++id;
  }
  return Value{{"success", 1}, {"code", 0}, {"message", ""}, {"data", Value{{"questionList", list}}}}.dump();
}

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Reload {
  double wholeMs = 0;     // the screen pushed to its first frame with the rows
  double wholeCpuMs = 0;  // the same in the process's CPU time
  double reloadMs = 0;    // from reloadData on, the records in hand
};

// The day list as the pupil opens it: pushed, its request answered by the loopback server, the
// reply's text received and decoded on the client's worker, the records built, the table reloaded
// and laid out, the first frame drawn at the screen's scale. Then the reload alone again, from
// reloadData with the records in hand to its first frame.
Reload openDayList(const std::string& reply, int count) {
  Reload out;
  Scene scene;
  setServer().answerDayWith(reply);
  Kp_MyDetailErrorBookViewController::registerNib();
  const auto t0 = Clock::now();
  const double c0 = cpuMs();
  auto day = Kp_MyDetailErrorBookViewController::initWithNibName("Kp_MyDetailErrorBookViewController");
  scene.nav->pushViewController(day, false);
  scene.window->layoutTree();
  NSRunLoop::main().runUntil([&] { return day->errortitlearray.size() == static_cast<std::size_t>(count); }, 30);
  scene.window->layoutTree();
  cairo_surface_destroy(ViewRenderer::renderToSurface(scene.window, UIScreen::mainScreen().scale()));
  out.wholeMs = msSince(t0);
  out.wholeCpuMs = cpuMs() - c0;
  if (day->errortitlearray.size() != static_cast<std::size_t>(count)) out.wholeMs = out.wholeCpuMs = -1;

  auto again = pushDayList(scene, count);
  const auto t1 = Clock::now();
  again->maintable->reloadData();
  scene.window->layoutTree();
  cairo_surface_destroy(ViewRenderer::renderToSurface(scene.window, UIScreen::mainScreen().scale()));
  out.reloadMs = msSince(t1);
  return out;
}

// The whole wait is wall time (what the pupil waits for); its CPU time counts the loopback
// server's thread too (sending the reply), a small part of it.
void BM_DayListReloadFirstFrame1000vs10000(benchmark::State& state) {
  const std::string replies[2] = {dayReplyOf(1000), dayReplyOf(10000)};
  const int counts[2] = {1000, 10000};
  Reload sum[2];
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      const Reload r = openDayList(replies[i], counts[i]);
      if (r.wholeMs < 0) {
        state.SkipWithError("the day list's reply did not come");
        return;
      }
      sum[i].wholeMs += r.wholeMs;
      sum[i].wholeCpuMs += r.wholeCpuMs;
      sum[i].reloadMs += r.reloadMs;
    }
  }
  const auto n = static_cast<double>(std::max<long>(state.iterations(), 1));
  for (int i = 0; i < 2; ++i) {
    const std::string c = std::to_string(counts[i]);
    state.counters["ms_" + c] = sum[i].wholeMs / n;
    state.counters["cpu_ms_" + c] = sum[i].wholeCpuMs / n;
    state.counters["reload_only_ms_" + c] = sum[i].reloadMs / n;
  }
  state.counters["reply_kb_10000"] = static_cast<double>(replies[1].size()) / 1024;
  state.counters["ratio"] = sum[0].wholeMs > 0 ? sum[1].wholeMs / sum[0].wholeMs : 0;
}
BENCHMARK(BM_DayListReloadFirstFrame1000vs10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Charts

void drawChart(benchmark::State& state, bool bar, std::size_t points) {
  StudyCountTableViewCell::registerNib();
  auto cell = std::dynamic_pointer_cast<StudyCountTableViewCell>(UINib::loadNibNamed("StudyCountTableViewCell").front());
  for (std::size_t i = 0; i < points; ++i) {
    cell->chatxtitle.push_back(bar ? "第" + std::to_string(i + 1) + "周" : "12-" + std::to_string(i + 1));
    cell->values.push_back(std::to_string(40 + (i * 17) % 60));
  }
  cell->setIsBar(bar);
  cell->loadData();
  const CGRect b = cell->mainchat->bounds();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(b.size.width), static_cast<int>(b.size.height));
  cairo_t* cr = cairo_create(surface);
  UIGraphicsPushContext(cr);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cell->mainchat->drawRect(b);
    cairo_surface_flush(surface);
  }
  UIGraphicsPopContext();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_Chart31DayLine(benchmark::State& state) { drawChart(state, false, 31); }
BENCHMARK(BM_Chart31DayLine)->Unit(benchmark::kMillisecond);

void BM_Chart5WeekBars(benchmark::State& state) { drawChart(state, true, 5); }
BENCHMARK(BM_Chart5WeekBars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
