// Frame cost of the renderer: a 200-view screen (labels, images, buttons) drawn at 375 x 667,
// and the cost of building and laying out that screen.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
