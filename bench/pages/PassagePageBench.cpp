// The passage page with 40 questions of 5 options each, every question page built up front:
// - building the page (view load, layout) and drawing its first frame, beside building and
//   drawing as many plain labels with the same texts; target: within a few times the labels;
// - one frame of the built page at 375 x 667; target: under 8 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "render/ViewRenderer.h"
#include "study/modules/KpYuPianController.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

// Forty questions of five options give 200 options. Together with the stems, analyses, title and
// passage, pageTexts returns 2 + 40 × 7 = 282 texts.
constexpr int kQuestions = 40;
constexpr int kOptions = 5;

// The passage text is one sentence repeated 30 times. Option ids are q * 10 + o, so question 3,
// option 2 gives "32"; since o stays below 10 the ids never collide. Only option 0 of each
// question is marked correct, and every question has type "1".
Value bigPassage() {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Mike gets up at six and walks to school with his friend Sarah. ";
  Value questions = Value::array();
  for (int q = 0; q < kQuestions; ++q) {
    Value options = Value::array();
    for (int o = 0; o < kOptions; ++o) {
      options.push_back(Value{{"QuestionAnswerId", std::to_string(q * 10 + o)},
                              {"Content", "Option " + std::to_string(o + 1) + " of question " + std::to_string(q + 1)},
                              {"IsCorrect", o == 0 ? "1" : "0"}});
    }
    questions.push_back(Value{{"Type", "1"}, {"No", std::to_string(q + 1)},
                              {"Content", "Question " + std::to_string(q + 1) + ": what does Mike do in the morning?"},
                              {"Analysis", "Read the first sentence again."},
                              {"StudentExaminationQuestionId", std::to_string(q)},
                              {"AnswerList", options}});
  }
  return Value{{"Name", "Mike's day"}, {"Content", text}, {"StudentExaminationId", "1"}, {"QuestionList", questions}};
}

// Every text the page shows: passage, title, stems, options, analyses.
std::vector<std::string> pageTexts(const KpYuPian& p) {
  // An absent optional field becomes an empty string, so the count is always 2 plus 7 per
  // question, whichever fields are missing.
  std::vector<std::string> texts{p.name.value_or(""), p.content.value_or("")};
  for (const auto& q : p.questionListArray) {
    texts.push_back(q.content.value_or(""));
    for (const auto& a : q.answerListArray) texts.push_back(a.content.value_or(""));
    // The analysis is prefixed as the page shows it, so the labels measure the same string.
    texts.push_back("解析: " + q.analysis.value_or(""));
  }
  return texts;
}

// The passage is handed to the page before it becomes the root, and the tree is laid out here, so
// a build includes view load and layout.
std::shared_ptr<UIWindow> pageWindow(const KpYuPian& passage) {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  auto page = KpYuPianController::create();
  page->setYupian(passage);
  window->setRootViewController(page);
  window->layoutTree();
  return window;
}

// Each label may wrap to any number of lines at 13-point type, and each one sits only 2 points
// below the last. The 282 labels therefore overlap, and the last one starts at y = 562.
std::shared_ptr<UIWindow> labelsWindow(const std::vector<std::string>& texts) {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->setBackgroundColor(UIColor::whiteColor());
  double y = 0;
  for (const auto& t : texts) {
    auto label = UILabel::create(CGRectMake(10, y, 355, 30));
    label->setNumberOfLines(0);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setText(t);
    window->addSubview(label);
    y += 2;
  }
  window->layoutTree();
  return window;
}

void drawOnce(const std::shared_ptr<UIWindow>& window, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  ViewRenderer::drawRoot(cr, window);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
}

// The passage is parsed once, on the first call, and then shared by all three benchmarks. The
// shared copy is never changed.
const KpYuPian& passage() {
  static const KpYuPian p = KpYuPian::initWithDIctionary(bigPassage());
  return p;
}

// Every benchmark calls this first: it binds the main run loop to this thread, stops log echo so
// logging output does not add to the timing, and loads one image into the cache.
void setUp() {
  NSRunLoop::main().adoptCurrentThread();
  Log::shared().setEcho(false);
  UIImage::imageNamed("kuang");  // the image cache is warm in a running app
}

void BM_PassagePageBuildAndFirstFrame(benchmark::State& state) {
  setUp();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  for (auto _ : state) {
    auto window = pageWindow(passage());
    drawOnce(window, surface);
    state.PauseTiming();
    window.reset();
    UIApplication::sharedApplication().reset();
    state.ResumeTiming();
  }
  cairo_surface_destroy(surface);
  // Reports the 282 texts, the same count the label benchmark reports, so the two results pair up.
  state.counters["texts"] = static_cast<double>(pageTexts(passage()).size());
}
BENCHMARK(BM_PassagePageBuildAndFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PlainLabelsBuildAndFirstFrame(benchmark::State& state) {
  setUp();
  // The texts are gathered before timing, so each iteration only builds and draws the labels.
  const auto texts = pageTexts(passage());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  for (auto _ : state) {
    auto window = labelsWindow(texts);
    drawOnce(window, surface);
    state.PauseTiming();
    window.reset();
    UIApplication::sharedApplication().reset();
    state.ResumeTiming();
  }
  cairo_surface_destroy(surface);
  state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_PlainLabelsBuildAndFirstFrame)->Unit(benchmark::kMillisecond);

// Times only the frames of a page built once before the loop, at 375 x 667.
void BM_PassagePageFrame(benchmark::State& state) {
  setUp();
  auto window = pageWindow(passage());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  for (auto _ : state) drawOnce(window, surface);
  cairo_surface_destroy(surface);
  window.reset();
  // The application reset follows the window drop and surface release, after all timing is done.
  UIApplication::sharedApplication().reset();
}
BENCHMARK(BM_PassagePageFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
