#pragma once
// CPU time of the turns that show a screen and of its frames. A screen's whole first turn (built,
// laid out, its pictures read and decoded, its first frame drawn into the window's surface), its
// second frame and the frames after it (the same tree drawn again, as the window does at rest or
// while a timer ticks), each apart: a screen's second frame may still do work its first put off.
// Process CPU time, so work a turn hands to other threads counts too.
//
// Over a benchmark's runs, the process's first screen is reported apart (nothing the process keeps
// between screens is there yet: its pictures decoded, its fonts laid out, memory once touched),
// and of the runs after it the median and the worst. The process rests two seconds after its
// first screen, as a person looking at it.
//
// A frame at the window's size and scale (375 x 667 points at 2) is drawn and shown in a real
// window as the host shows it (WindowHost), so the window's own drawing counts; other sizes, and
// runs without a display, are drawn into a surface of the window's size alone.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quartz/CGGeometry.h"
#include "render/ViewRenderer.h"
#include "WindowHost.h"

class UIView;

struct FrameCpu {
  double turnMs = 0;    // the whole turn that showed the screen, its first frame included
  double firstMs = 0;   // the first frame's draw alone
  double secondMs = 0;
  double laterMs = 0;   // mean of the later frames
  double worstLaterMs = 0;
  int laterFrames = 0;
  bool processFirst = false;  // the first screen this process showed

  static double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }

  // Whether a screen has been measured in this process yet.
  static bool& screenShown() {
    static bool shown = false;
    return shown;
  }

  // Times `show` (which builds and lays out the screen, from nothing or from a reply, and returns
  // the root view to draw) with its first frame as one turn, then the second and `later` more
  // frames. Called with the benchmark's timing paused; leaves it paused.
  static FrameCpu measureTurn(benchmark::State& state, const std::function<std::shared_ptr<UIView>()>& show,
                              CGSize points, double scale, int later) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(points.width * scale), static_cast<int>(points.height * scale));
    // The window's surface is there before the screen comes: its memory is in use already, so the
    // first frame does not pay for touching it.
    {
      cairo_t* cr = cairo_create(surface);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
    std::shared_ptr<UIView> root;
    auto frame = [&] {
      if (WindowHost::show(root, points, scale)) return;
      cairo_t* cr = cairo_create(surface);
      cairo_scale(cr, scale, scale);
      ViewRenderer::drawRoot(cr, root);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
    };
    WindowHost::shared();  // the window is open before the screen comes, as the app's is
    FrameCpu out;
    out.processFirst = !screenShown();
    screenShown() = true;
    state.ResumeTiming();
    const double start = nowMs();
    root = show();
    double t0 = nowMs();
    if (root) frame();
    out.firstMs = nowMs() - t0;
    out.turnMs = nowMs() - start;
    if (root) {
      t0 = nowMs();
      frame();
      out.secondMs = nowMs() - t0;
      double sum = 0;
      for (int i = 0; i < later; ++i) {
        t0 = nowMs();
        frame();
        const double ms = nowMs() - t0;
        sum += ms;
        out.worstLaterMs = std::max(out.worstLaterMs, ms);
      }
      out.laterMs = later > 0 ? sum / later : 0;
      out.laterFrames = later;
    }
    state.PauseTiming();
    cairo_surface_destroy(surface);
    if (out.processFirst) restAfterFirstScreen();
    return out;
  }

  // A person takes in the process's first screen before going on: what that screen set off on
  // other threads (memory for pictures made ready) is done before the next screen is measured.
  static void restAfterFirstScreen() { std::this_thread::sleep_for(std::chrono::seconds(2)); }

  // Draws the first, the second and `later` more frames of a screen built before (its turn is
  // then its first frame alone).
  static FrameCpu measure(benchmark::State& state, const std::shared_ptr<UIView>& root, CGSize points,
                          double scale, int later) {
    return measureTurn(state, [&] { return root; }, points, scale, later);
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  static double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

  // A benchmark's runs: the process's first screen apart, the medians and the worst of the rest.
  struct Runs {
    std::vector<FrameCpu> all;
    void add(const FrameCpu& f) { all.push_back(f); }
    // As the benchmark's counters (prefixed by `prefix`): turn_ms, turn_worst_ms, frame1_ms,
    // frame2_ms, later_frame_ms and later_frame_worst_ms over the runs that were not the
    // process's first screen, and process_first_turn_ms and its ratio to turn_ms when one was.
    void report(benchmark::State& state, const std::string& prefix = "") const {
      std::vector<double> turn, first, second, later, worstLater;
      double processFirst = -1;
      for (const auto& f : all) {
        if (f.processFirst) {
          state.counters[prefix + "process_first_turn_ms"] = processFirst = f.turnMs;
          continue;
        }
        turn.push_back(f.turnMs);
        first.push_back(f.firstMs);
        second.push_back(f.secondMs);
        later.push_back(f.laterMs);
        worstLater.push_back(f.worstLaterMs);
      }
      if (turn.empty()) return;
      state.counters[prefix + "turn_ms"] = median(turn);
      // The process's first screen against a later one (goal: within 3x).
      if (processFirst >= 0 && median(turn) > 0) state.counters[prefix + "process_first_ratio"] = processFirst / median(turn);
      state.counters[prefix + "turn_worst_ms"] = worst(turn);
      state.counters[prefix + "frame1_ms"] = median(first);
      state.counters[prefix + "frame2_ms"] = median(second);
      if (all.back().laterFrames > 0) {
        state.counters[prefix + "later_frame_ms"] = median(later);
        state.counters[prefix + "later_frame_worst_ms"] = worst(worstLater);
      }
    }
  };
};

// The process's resident memory now, in MB (from /proc/self/statm).
inline double residentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
