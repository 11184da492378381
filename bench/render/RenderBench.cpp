// Frame cost of the renderer: a 200-view screen (labels, images, buttons) drawn at 375 x 667,
// the cost of building and laying out that screen, and looking pictures up by name.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/NSRunLoop.h"
#include "render/ViewRenderer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

// Files the process failed to open, counted where the C library opens them: the picture look-up
// benchmark counts what its look-ups tried in vain.
namespace {
std::atomic<long> gFailedOpens{0};
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
void countFailure(bool failed) {
  if (failed && errno == ENOENT) gFailedOpens.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
FILE* fopen(const char* path, const char* mode) {
  static auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  FILE* f = real(path, mode);
  countFailure(!f);
  return f;
}
FILE* fopen64(const char* path, const char* mode) {
  static auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
  FILE* f = real(path, mode);
  countFailure(!f);
  return f;
}
int open(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
  va_end(args);
  const int fd = real(path, flags, mode);
  countFailure(fd < 0);
  return fd;
}
int open64(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
  va_end(args);
  const int fd = real(path, flags, mode);
  countFailure(fd < 0);
  return fd;
}
int openat(int dir, const char* path, int flags, ...) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list args;
  va_start(args, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
  va_end(args);
  const int fd = real(dir, path, flags, mode);
  countFailure(fd < 0);
  return fd;
}
}

namespace {

const char* kImages[] = {"14", "nav", "kuang", "userIcon", "btn_play2", "choose0", "moshiBg-1", "vp_pic"};

// 50 rows of four views: a label, an image, a button and a rounded, bordered panel.
std::shared_ptr<UIWindow> buildScreen() {
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  window->setBackgroundColor(UIColor::whiteColor());
  auto content = UIView::create(CGRectMake(0, 0, 375, 667));
  window->addSubview(content);
  for (int row = 0; row < 50; ++row) {
    double y = row * 13.0;
    auto label = UILabel::create(CGRectMake(5, y, 120, 13));
    label->setText("第" + std::to_string(row + 1) + "课 Lesson");
    label->setFont(UIFont::systemFontOfSize(11));
    content->addSubview(label);
    auto image = UIImageView::create(CGRectMake(130, y, 40, 13));
    image->setImage(UIImage::imageNamed(kImages[row % 8]));
    image->setContentMode(UIViewContentMode::ScaleAspectFit);
    content->addSubview(image);
    auto button = UIButton::create(CGRectMake(175, y, 90, 13));
    button->setTitle("开始学习", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(10));
    content->addSubview(button);
    auto panel = UIView::create(CGRectMake(270, y + 1, 100, 11));
    panel->setBackgroundColor(UIColor::colorWithRed(0.2, 0.6, 0.9, 0.7));
    panel->layer()->setCornerRadius(4);
    panel->layer()->setBorderWidth(1);
    panel->layer()->setBorderColor(UIColor::grayColor());
    content->addSubview(panel);
  }
  window->layoutTree();
  return window;
}

void BM_RenderScreen200Views(benchmark::State& state) {
  NSRunLoop::main().adoptCurrentThread();
  auto window = buildScreen();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    ViewRenderer::drawRoot(cr, window);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  state.counters["views"] = 200;
  window.reset();
  UIApplication::sharedApplication().reset();
}
BENCHMARK(BM_RenderScreen200Views)->Unit(benchmark::kMillisecond);

void BM_BuildAndLayOutScreen200Views(benchmark::State& state) {
  NSRunLoop::main().adoptCurrentThread();
  UIImage::imageNamed("14");  // the image cache is warm in a running app
  for (auto _ : state) {
    auto window = buildScreen();
    benchmark::DoNotOptimize(window.get());
    state.PauseTiming();
    window.reset();
    UIApplication::sharedApplication().reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildAndLayOutScreen200Views)->Unit(benchmark::kMillisecond);

// Looking up pictures by name as screens do, the pictures held by the screen: 20 names of the
// package beside 200 names of which 180 are not in it (icons a screen asks for by a name with no
// art). Microseconds a look-up; the ratio of the two should stay near 1 (a missing name costs no
// more than a found one, and neither opens a file). The names are looked up afresh first (the
// resolved names forgotten), and the files that failed to open are counted for those first
// look-ups (target: at most the three file names a name may have, for each missing name) and for
// all the look-ups after them (target: none).
void BM_ImageNamedFoundBesideMissing(benchmark::State& state) {
  NSRunLoop::main().adoptCurrentThread();
  UIImage::clearCache();
  std::vector<std::string> found(std::begin(kImages), std::end(kImages));
  while (found.size() < 20) found.push_back(found[found.size() % 8]);
  std::vector<std::string> mixed = found;
  long missing = 0;
  for (int i = 0; mixed.size() < 200; ++i, ++missing) mixed.push_back("no_art_" + std::to_string(i));
  double foundUs = 0, mixedUs = 0;
  long rounds = 0;
  auto lookUp = [](const std::vector<std::string>& names) {
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& n : names) benchmark::DoNotOptimize(UIImage::imageNamed(n));
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(names.size());
  };
  std::vector<std::shared_ptr<UIImage>> held;
  const long before = gFailedOpens.load();
  for (const auto& n : found) held.push_back(UIImage::imageNamed(n));
  const double firstUs = lookUp(mixed);  // first look-ups resolve the names
  const long firstFailed = gFailedOpens.load() - before;
  for (auto _ : state) {
    foundUs += lookUp(found);
    mixedUs += lookUp(mixed);
    ++rounds;
  }
  const long laterFailed = gFailedOpens.load() - before - firstFailed;
  state.counters["found_us"] = foundUs / static_cast<double>(rounds);
  state.counters["mostly_missing_us"] = mixedUs / static_cast<double>(rounds);
  state.counters["ratio"] = foundUs > 0 ? mixedUs / foundUs : 0;
  state.counters["first_lookup_us"] = firstUs;
  state.counters["first_lookups_failed_opens"] = static_cast<double>(firstFailed);
  state.counters["first_lookups_failed_opens_bound"] = static_cast<double>(3 * missing);
  state.counters["later_failed_opens"] = static_cast<double>(laterFailed);
}
BENCHMARK(BM_ImageNamedFoundBesideMissing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
