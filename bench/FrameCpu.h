#pragma once
// CPU time of drawing a view tree into one surface: its first frame beside the mean of the frames
// after it (the same tree drawn again, as the window does at rest or while a timer ticks). Process
// CPU time, so work a frame hands to other threads counts too.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <memory>

#include "quartz/CGGeometry.h"
#include "render/ViewRenderer.h"

class UIView;

struct FrameCpu {
  double firstMs = 0;
  double laterMs = 0;

  static double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }

  // Called with the benchmark's timing paused; leaves it paused.
  static FrameCpu measure(benchmark::State& state, const std::shared_ptr<UIView>& root, CGSize points,
                          double scale, int later) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(points.width * scale), static_cast<int>(points.height * scale));
    auto frame = [&] {
      cairo_t* cr = cairo_create(surface);
      cairo_scale(cr, scale, scale);
      ViewRenderer::drawRoot(cr, root);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
    };
    FrameCpu out;
    state.ResumeTiming();
    double t0 = nowMs();
    frame();
    out.firstMs = nowMs() - t0;
    t0 = nowMs();
    for (int i = 0; i < later; ++i) frame();
    out.laterMs = (nowMs() - t0) / later;
    state.PauseTiming();
    cairo_surface_destroy(surface);
    return out;
  }

  // Averages over the benchmark's runs, as its counters.
  static void report(benchmark::State& state, double firstMs, double laterMs, long runs) {
    state.counters["first_frame_cpu_ms"] = firstMs / static_cast<double>(runs);
    state.counters["later_frame_cpu_ms"] = laterMs / static_cast<double>(runs);
    state.counters["ratio"] = firstMs > 0 ? laterMs / firstMs : 0;
  }
};
