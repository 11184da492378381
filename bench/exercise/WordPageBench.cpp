// The word page with 100 cards: building the page (cards measured by the text engine) and its
// first frame, beside a screen of as many plain labels (three a card); and one frame of each.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "foundation/NSRunLoop.h"
#include "render/ViewRenderer.h"
#include "study/modules/KpWordViewController.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

// Each card becomes three plain labels in labelWindow, so the label screen has 300 labels beside
// 100 cards.
constexpr int kCards = 100;

// Builds kCards words named "word0" to "word99", each with the same phonetic symbol, two syllables
// and a long analysis text ending in its index. Odd indices get the video "KPV0003" and even ones
// an empty video, so half the cards differ in that field.
std::vector<KpWord> words() {
  std::vector<KpWord> out;
  for (int i = 0; i < kCards; ++i) {
    const std::string n = "word" + std::to_string(i);
    out.push_back(KpWord::initWithDictionary(
        Value{{"Name", n},
              {"PhoneticSymbol", "/wɜːd/"},
              {"Syllable", "wo-rd"},
              {"PartOfSpeechName", "n."},
              {"Analysis", "单词，字；一个较长的释义让标签折成两行，看文字引擎的测量" + std::to_string(i)},
              {"Audio", "http://127.0.0.1:9/" + n + ".wav"},
              {"Video", i % 2 ? "KPV0003" : ""},
              {"VocabularySyllableList", Value::array({Value{{"Name", "wo"}, {"Audio", ""}}, Value{{"Name", "rd"}, {"Audio", ""}}})}}));
  }
  return out;
}

// Hands the whole list to a new page on a 375 x 667 window, then lays out the tree, so a build's
// cost includes layout as well as view creation.
std::shared_ptr<UIWindow> wordWindow(const std::vector<KpWord>& list) {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  auto page = KpWordViewController::create();
  page->wordarray = list;
  window->setRootViewController(page);
  window->layoutTree();
  return window;
}

// Label i sits at y = (i % 60) * 11, so labels 0, 60, 120, 180 and 240 share y = 0. The 300 labels
// stack five deep on 60 rows, and the last row starts at 649, inside the 667-high window.
std::shared_ptr<UIWindow> labelWindow() {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->setBackgroundColor(UIColor::whiteColor());
  for (int i = 0; i < kCards * 3; ++i) {
    auto label = UILabel::create(CGRectMake(10, (i % 60) * 11.0, 355, 11));
    label->setText("单词，字 word" + std::to_string(i));
    label->setFont(UIFont::systemFontOfSize(15));
    window->addSubview(label);
  }
  window->layoutTree();
  return window;
}

// Each frame gets its own cairo context on the shared surface. Destroying it and flushing the
// surface keeps the drawing inside the measured time.
void drawOnce(const std::shared_ptr<UIWindow>& window, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  ViewRenderer::drawRoot(cr, window);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
}

// Times building a window and drawing its first frame. The surface is created once, outside the
// loop, and the teardown is paused out of the timing, so only build and draw are counted.
template <class Build>
void buildAndFirstFrame(benchmark::State& state, Build build) {
  NSRunLoop::main().adoptCurrentThread();
  UIImage::imageNamed("kuang");  // the image cache is warm in a running app
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  for (auto _ : state) {
    auto window = build();
    drawOnce(window, surface);
    state.PauseTiming();
    window.reset();
    // The shared application is reset once the window is dropped, still outside the timing, so
    // each build starts from the same shared state.
    UIApplication::sharedApplication().reset();
    state.ResumeTiming();
  }
  cairo_surface_destroy(surface);
}

// Builds the window once, untimed, then times only repeated draws of that same tree onto one
// surface. Teardown follows the loop.
template <class Build>
void frame(benchmark::State& state, Build build) {
  NSRunLoop::main().adoptCurrentThread();
  auto window = build();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  for (auto _ : state) drawOnce(window, surface);
  cairo_surface_destroy(surface);
  window.reset();
  UIApplication::sharedApplication().reset();
}

// The word list is built once before timing. The lambda captures it by reference, and the list
// outlives every call made through buildAndFirstFrame.
void BM_WordPage100Cards_BuildAndFirstFrame(benchmark::State& state) {
  const auto list = words();
  buildAndFirstFrame(state, [&] { return wordWindow(list); });
}
void BM_PlainLabels300_BuildAndFirstFrame(benchmark::State& state) { buildAndFirstFrame(state, labelWindow); }
void BM_WordPage100Cards_Frame(benchmark::State& state) {
  const auto list = words();
  frame(state, [&] { return wordWindow(list); });
}
void BM_PlainLabels300_Frame(benchmark::State& state) { frame(state, labelWindow); }

}  // namespace

// All four benchmarks report milliseconds, so the build and frame figures of both screens compare
// directly.
BENCHMARK(BM_WordPage100Cards_BuildAndFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLabels300_BuildAndFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordPage100Cards_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLabels300_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
