#pragma once
// A real window for the frame benchmarks to show their frames in, as the app's window shows them:
// the desktop host on a private Xvfb display (package xvfb), else on DISPLAY, drawing through the
// SDL renderer `renderer` names ("" for the host's own choice). Without a display there is no
// window and the frames are drawn into the host's pixels only; ok() and why() say so.
//
// A frame's CPU is told apart by thread: the main thread's (the app's drawing and the renderer's
// work on it) and the other threads' (a renderer that draws on threads of its own), so a renderer
// that spreads its work is counted whole.
#include <time.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/DesktopHost.h"
#include "host/UIKitHostBinding.h"
#include "render/ViewRenderer.h"
#include "support/host/XvfbServer.h"

class WindowHost {
 public:
  explicit WindowHost(const std::string& renderer = "") {
    if (std::getenv("KP_BENCH_NO_WINDOW")) {
      why_ = "KP_BENCH_NO_WINDOW is set";
      return;
    }
    xvfb_.emplace(1024, 1600);
    if (!xvfb_->display().empty()) ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
    if (renderer.empty()) ::unsetenv("SDL_RENDER_DRIVER");
    else ::setenv("SDL_RENDER_DRIVER", renderer.c_str(), 1);
    DesktopHost::Options options;
    options.scale = 2;
    options.realClock = false;  // the benchmark drives the run loop on its own clock
    if (!host_.open(options)) {
      why_ = "no window: " + host_.error();
      return;
    }
    UIKitHostBinding::bind(host_);
    host_.onRest = nullptr;  // a benchmark rests only when it says so
    // Let the window map and its first events pass before frames are counted.
    for (int i = 0; i < 20; ++i) host_.step(0.01);
  }
  ~WindowHost() {
    host_.close();
    ::unsetenv("SDL_RENDER_DRIVER");
  }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // The process's window for the frame benchmarks, opened on first use; null without a display.
  static WindowHost* shared() {
    static WindowHost window;
    return window.ok() ? &window : nullptr;
  }
  // Draws `root` into the window as the host draws a frame and shows it, when the window shows
  // frames of that size and scale; false when not (the caller draws into a surface of its own).
  static bool show(const std::shared_ptr<UIView>& root, CGSize points, double scale) {
    WindowHost* window = shared();
    if (!window) return false;
    DesktopHost& host = window->host_;
    if (scale != host.scale() || points.width != host.points().width || points.height != host.points().height)
      return false;
    host.draw = [&root](cairo_t* cr) { ViewRenderer::drawRoot(cr, root); };
    host.drawNow();
    host.draw = nullptr;
    return true;
  }

  bool ok() const { return host_.isOpen(); }
  const std::string& why() const { return why_; }
  std::string renderer() const { return host_.rendererName(); }
  // One frame of the application drawn and shown in the window, as the host draws it.
  void frame() { host_.drawNow(); }
  DesktopHost& host() { return host_; }

  static double threadCpuSeconds() { return cpu(CLOCK_THREAD_CPUTIME_ID); }
  static double processCpuSeconds() { return cpu(CLOCK_PROCESS_CPUTIME_ID); }

 private:
  static double cpu(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  std::optional<XvfbServer> xvfb_;
  DesktopHost host_;
  std::string why_;
};
