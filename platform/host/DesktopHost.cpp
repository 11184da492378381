#include "DesktopHost.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "render/ScreenSurface.h"

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() { close(); }

bool DesktopHost::displayAvailable(std::string* why) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;  // the user chose a driver; let SDL decide
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (wayland && *wayland)) return true;
  if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (run under X, Wayland or Xvfb)";
  return false;
}

bool DesktopHost::open(const Options& options) {
  close();
  options_ = options;
  error_.clear();
  if (!displayAvailable(&error_)) return false;
#ifdef SDL_HINT_SHUTDOWN_DBUS_ON_QUIT
  // SDL opens a D-Bus connection with the video subsystem; let SDL_Quit end the library's use
  // of it too, as nothing else in the process uses D-Bus through that library.
  SDL_SetHint(SDL_HINT_SHUTDOWN_DBUS_ON_QUIT, "1");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("no display: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;

  scale_ = options.scale;
  if (scale_ <= 0) {
    // Fit the phone into 90% of the display height: 2x on large screens, 1x or less otherwise.
    SDL_DisplayMode mode;
    scale_ = 1;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) {
      double fit = 0.9 * mode.h / options.points.height;
      scale_ = fit >= 2 ? 2 : fit >= 1 ? 1 : std::max(0.5, fit);
    }
  }
  pixelWidth_ = static_cast<int>(std::lround(options.points.width * scale_));
  pixelHeight_ = static_cast<int>(std::lround(options.points.height * scale_));

  Uint32 flags = options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth_,
                             pixelHeight_, flags);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    close();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    close();
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pixelWidth_,
                               pixelHeight_);
  if (!texture_) {
    error_ = std::string("cannot make the frame texture: ") + SDL_GetError();
    close();
    return false;
  }
  orientation_ = Orientation::Portrait;
  SDL_StartTextInput();
  if (options.realClock) NSRunLoop::main().setClock(std::make_shared<RealClock>());
  dirty_ = true;
  quit_ = false;
  return true;
}

void DesktopHost::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
    // The last window gone: end what SDL keeps beyond its subsystems (the D-Bus connection,
    // hints, thread-local storage) so that nothing of it outlives the window.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

std::uint32_t DesktopHost::windowID() const { return window_ ? SDL_GetWindowID(window_) : 0; }

unsigned long DesktopHost::nativeWindow() const {
  if (!window_) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

CGSize DesktopHost::windowPoints() const {
  CGSize p = options_.points;
  return orientation_ == Orientation::Portrait ? p : CGSizeMake(p.height, p.width);
}

CGPoint DesktopHost::toPoints(int x, int y) const {
  // Where the pointer is on the window, then where that is on the upright screen.
  double wx = x / scale_, wy = y / scale_;
  switch (orientation_) {
    case Orientation::LandscapeRight: return CGPointMake(options_.points.width - wy, wx);
    case Orientation::LandscapeLeft: return CGPointMake(wy, options_.points.height - wx);
    case Orientation::Portrait: break;
  }
  return CGPointMake(wx, wy);
}

void DesktopHost::drawFrame(cairo_t* cr) {
  // Maps the upright screen's points to the window's, the inverse of toPoints.
  cairo_matrix_t turn;
  switch (orientation_) {
    case Orientation::LandscapeRight:
      cairo_matrix_init(&turn, 0, -1, 1, 0, 0, options_.points.width);
      cairo_transform(cr, &turn);
      break;
    case Orientation::LandscapeLeft:
      cairo_matrix_init(&turn, 0, 1, -1, 0, options_.points.height, 0);
      cairo_transform(cr, &turn);
      break;
    case Orientation::Portrait:
      break;
  }
  if (draw) draw(cr);
}

bool DesktopHost::followOrientation() {
  Orientation wanted = orientation ? orientation() : Orientation::Portrait;
  if (!window_ || wanted == orientation_) return false;
  bool wasPortrait = orientation_ == Orientation::Portrait;
  orientation_ = wanted;
  // Between the two landscapes the window keeps its size; only the drawing turns.
  if (wasPortrait != (wanted == Orientation::Portrait)) {
    // The window turns about its middle, as the phone would.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    x += (pixelWidth_ - pixelHeight_) / 2;
    y += (pixelHeight_ - pixelWidth_) / 2;
    std::swap(pixelWidth_, pixelHeight_);
    SDL_SetWindowSize(window_, pixelWidth_, pixelHeight_);
    SDL_SetWindowPosition(window_, std::max(0, x), std::max(0, y));
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             pixelWidth_, pixelHeight_);
    if (texture) {
      SDL_DestroyTexture(texture_);
      texture_ = texture;
    }
  }
  dirty_ = true;
  return true;
}

bool DesktopHost::handleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      if (onQuit) onQuit();
      else stop();
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        quit_ = true;
        if (onQuit) onQuit();
        else stop();
      }
      return true;  // exposed, resized, focus: draw again
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      mouseDown_ = true;
      if (onTouch) onTouch(TouchPhase::Began, toPoints(e.button.x, e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (!mouseDown_) return false;
      if (onTouch) onTouch(TouchPhase::Moved, toPoints(e.motion.x, e.motion.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
      mouseDown_ = false;
      if (onTouch) onTouch(TouchPhase::Ended, toPoints(e.button.x, e.button.y));
      return true;
    case SDL_MOUSEWHEEL: {
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      // One wheel notch scrolls 40 points; wheel up shows what is above (content moves down).
      double dx = -e.wheel.x * 40.0, dy = -e.wheel.y * 40.0;
      // Turned like the pointer: the window's vertical is the upright screen's horizontal.
      if (orientation_ == Orientation::LandscapeRight) std::tie(dx, dy) = std::make_pair(-dy, dx);
      if (orientation_ == Orientation::LandscapeLeft) std::tie(dx, dy) = std::make_pair(dy, -dx);
      if (onWheel) onWheel(toPoints(mx, my), dx, dy);
      return true;
    }
    case SDL_TEXTINPUT:
      if (onText) onText(e.text.text);
      return true;
    case SDL_KEYDOWN: {
      if (!onKey) return false;
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: onKey(Key::Backspace); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: onKey(Key::Return); return true;
        case SDLK_TAB: onKey((e.key.keysym.mod & KMOD_SHIFT) ? Key::ShiftTab : Key::Tab); return true;
        case SDLK_ESCAPE: onKey(Key::Escape); return true;
        case SDLK_LEFT: onKey(Key::Left); return true;
        case SDLK_RIGHT: onKey(Key::Right); return true;
        case SDLK_UP: onKey(Key::Up); return true;
        case SDLK_DOWN: onKey(Key::Down); return true;
        default: return false;
      }
    }
    default:
      return false;
  }
}

bool DesktopHost::step(double maxWait) {
  if (!window_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (handleEvent(&e)) dirty_ = true;
  }
  // Run what the app has to do; anything that ran may have changed the screen.
  if (NSRunLoop::main().runOnce(maxWait)) dirty_ = true;
  // Whatever else is ready, within a few milliseconds so input and frames keep flowing even when
  // the app keeps posting work.
  std::uint64_t budgetEnd = SDL_GetTicks64() + 8;
  while (SDL_GetTicks64() < budgetEnd && NSRunLoop::main().runOnce(0)) dirty_ = true;
  if (!dirty_ && animating && animating()) dirty_ = true;
  followOrientation();
  if (dirty_) {
    // At most one frame per display refresh (vsync paces presents where it is available).
    std::uint64_t now = SDL_GetTicks64();
    if (now - lastFrameTicks_ >= 15 || frames_ == 0) redraw();
  }
  return !quit_;
}

int DesktopHost::run() {
  running_ = true;
  while (running_ && step()) {
  }
  running_ = false;
  return 0;
}

void DesktopHost::redraw() {
  if (!texture_) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  {
    ScreenSurface frame(static_cast<unsigned char*>(pixels), pixelWidth_, pixelHeight_, pitch, scale_);
    drawFrame(frame.context());
  }
  SDL_UnlockTexture(texture_);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  dirty_ = false;
  ++frames_;
  lastFrameTicks_ = SDL_GetTicks64();
}

bool DesktopHost::screenshot(const std::string& path) {
  if (!renderer_) return false;
  followOrientation();
  redraw();
  // Read back what the renderer shows, so the file is the window's content; a window that has
  // just turned may not have its new size yet, and some renderers cannot read back after a
  // present: then the frame is drawn again off-screen.
  int outputWidth = 0, outputHeight = 0;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(pixelWidth_) * pixelHeight_);
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0 || outputWidth != pixelWidth_ ||
      outputHeight != pixelHeight_ ||
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), pixelWidth_ * 4) != 0) {
    ScreenSurface frame(windowPoints(), scale_);
    drawFrame(frame.context());
    return frame.writePNG(path);
  }
  for (auto& p : pixels) p |= 0xff000000u;  // the window is opaque
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                           CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_,
                                                           pixelWidth_ * 4);
  bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}
