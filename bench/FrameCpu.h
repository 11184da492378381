#pragma once
// CPU time of drawing a view tree into one surface: its first frame, its second and the mean of
// the frames after them (the same tree drawn again, as the window does at rest or while a timer
// ticks), each apart: a screen's second frame may still do work its first put off. Process CPU
// time, so work a frame hands to other threads counts too.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <memory>

#include "quartz/CGGeometry.h"
#include "render/ViewRenderer.h"

class UIView;

struct FrameCpu {
  double firstMs = 0;
  double secondMs = 0;
  double laterMs = 0;

  static double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }

  // Draws the first, the second and `later` more frames. Called with the benchmark's timing
  // paused; leaves it paused.
  static FrameCpu measure(benchmark::State& state, const std::shared_ptr<UIView>& root, CGSize points,
                          double scale, int later) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(points.width * scale), static_cast<int>(points.height * scale));
    // The window's surface is there before the screen comes: its memory is in use already, so the
    // first frame does not pay for touching it.
    {
      cairo_t* cr = cairo_create(surface);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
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
    frame();
    out.secondMs = nowMs() - t0;
    t0 = nowMs();
    for (int i = 0; i < later; ++i) frame();
    out.laterMs = (nowMs() - t0) / later;
    state.PauseTiming();
    cairo_surface_destroy(surface);
    return out;
  }

  // Sums over a benchmark's runs; the first run's first frame is also reported apart, and the
  // first frames of the runs after it (nothing the process keeps between screens is there for the
  // first run yet: its pictures decoded, its fonts laid out, memory once touched).
  struct Runs {
    double firstMs = 0, secondMs = 0, laterMs = 0, firstRunFirstMs = 0;
    long runs = 0;
    void add(const FrameCpu& f) {
      if (runs == 0) firstRunFirstMs = f.firstMs;
      firstMs += f.firstMs;
      secondMs += f.secondMs;
      laterMs += f.laterMs;
      ++runs;
    }
    // The means over the runs, as the benchmark's counters.
    void report(benchmark::State& state) const {
      const double n = runs > 0 ? static_cast<double>(runs) : 1;
      state.counters["frame1_cpu_ms"] = firstMs / n;
      state.counters["frame2_cpu_ms"] = secondMs / n;
      state.counters["later_frame_cpu_ms"] = laterMs / n;
      state.counters["run1_frame1_cpu_ms"] = firstRunFirstMs;
      if (runs > 1) state.counters["runs2on_frame1_cpu_ms"] = (firstMs - firstRunFirstMs) / (n - 1);
      state.counters["frame2_over_later"] = laterMs > 0 ? secondMs / laterMs : 0;
    }
  };
};
