#include "DesktopHost.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "render/PngFile.h"
#include "render/ScreenSurface.h"

namespace {
// The shortest time between two frames, in milliseconds.
constexpr std::uint64_t kFrameTicks = 15;
}  // namespace

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() { close(); }

namespace {

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// An X server drops new connections for a moment while it resets, which it does when its last
// client leaves (this probe's own, when nothing else is connected): a connection is tried again
// after such a moment before the display counts as gone.
constexpr int kConnectAttempts = 3;
constexpr std::uint32_t kResetPauseMs = 100;

// Whether an X server answers at `display` (it connects and lets this process in).
bool xServerAnswers(const std::string& display) {
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (attempt > 0) SDL_Delay(kResetPauseMs);
    if (Display* x = XOpenDisplay(display.c_str())) {
      XCloseDisplay(x);
      return true;
    }
  }
  return false;
}

// The socket a Wayland compositor listens on for `name`: the name itself when it is a path,
// else under $XDG_RUNTIME_DIR; empty when there is no runtime folder to look in.
std::string waylandSocketPath(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  std::string runtime = envOr("XDG_RUNTIME_DIR");
  return runtime.empty() ? "" : runtime + "/" + name;
}

// Whether something accepts connections on the Unix socket at `path`.
bool socketAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string DesktopHost::videoDriver(std::string* why) {
  // A driver the user named is theirs to choose (the offscreen and dummy ones included).
  std::string named = envOr("SDL_VIDEODRIVER");
  if (!named.empty()) return named;
  std::string x = envOr("DISPLAY"), wayland = envOr("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) {
    if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (run under X, Wayland or Xvfb)";
    return "";
  }
  // A display that is set but cannot be opened is no display: SDL would fall back to drawing
  // off-screen, in a window no one sees.
  std::vector<std::string> problems;
  if (!x.empty()) {
    if (xServerAnswers(x)) return "x11";
    problems.push_back("DISPLAY=" + x + " cannot be opened (no X server answers there)");
  }
  if (!wayland.empty()) {
    std::string path = waylandSocketPath(wayland);
    if (socketAnswers(path)) return "wayland";
    problems.push_back("WAYLAND_DISPLAY=" + wayland +
                       (path.empty() ? " names no socket (XDG_RUNTIME_DIR is not set)"
                                     : " has no compositor listening at " + path));
  }
  if (why) {
    *why = "no display: ";
    for (std::size_t i = 0; i < problems.size(); ++i) *why += (i ? "; " : "") + problems[i];
  }
  return "";
}

bool DesktopHost::displayAvailable(std::string* why) { return !videoDriver(why).empty(); }

double DesktopHost::fitScale(CGSize points, int displayHeight) {
  if (displayHeight <= 0 || points.height <= 0) return 1;
  double fit = std::floor(0.85 * displayHeight / points.height * 4) / 4;
  // Below one pixel a point, dates and small print are a few pixels tall: where the phone's screen
  // fits whole at scale 1 (with room for a title bar), that wins over the comfortable share.
  constexpr double kTitleBar = 40;
  if (fit < 1 && points.height + kTitleBar <= displayHeight) fit = 1;
  return std::clamp(fit, 0.5, 3.0);
}

bool DesktopHost::open(const Options& options) {
  close();
  options_ = options;
  error_.clear();
  const std::string driver = videoDriver(&error_);
  if (driver.empty()) return false;
  // SDL opens the display that answered, and falls back to no other.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
#ifdef SDL_HINT_SHUTDOWN_DBUS_ON_QUIT
  // SDL opens a D-Bus connection with the video subsystem; let SDL_Quit end the library's use
  // of it too, as nothing else in the process uses D-Bus through that library.
  SDL_SetHint(SDL_HINT_SHUTDOWN_DBUS_ON_QUIT, "1");
#endif
  bool started = false;
  for (int attempt = 0; attempt < kConnectAttempts && !started; ++attempt) {
    if (attempt > 0) SDL_Delay(kResetPauseMs);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!started) {
    error_ = std::string("no display: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;

  scale_ = options.scale;
  if (scale_ <= 0) {
    // The part of the display windows may take (without panels), else the whole display.
    SDL_Rect usable;
    SDL_DisplayMode mode;
    int height = 0;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) height = usable.h;
    else if (SDL_GetDesktopDisplayMode(0, &mode) == 0) height = mode.h;
    scale_ = fitScale(options.points, height);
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
  // SDL takes the renderer SDL_RENDER_DRIVER names first, when one is named. The software
  // renderer draws into the window's surface, which SDL would otherwise make an OpenGL texture of
  // (and OpenGL on the CPU costs several threads): the display's own shared-memory image instead,
  // unless SDL_FRAMEBUFFER_ACCELERATION says otherwise.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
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
  // Work posted from other threads (replies, decoded pictures, media events) ends the wait for
  // window events through an event of the host's own.
  wakeEvent_ = SDL_RegisterEvents(1);
  wakePending_ = false;
  if (wakeEvent_ != static_cast<std::uint32_t>(-1)) {
    NSRunLoop::main().setWakeUp([this] {
      if (wakePending_.exchange(true)) return;
      SDL_Event wake;
      SDL_zero(wake);
      wake.type = wakeEvent_;
      if (SDL_PushEvent(&wake) != 1) wakePending_ = false;
    });
  }
  const std::string presentFd = envOr("KP_PRESENT_FD");
  presentFd_ = presentFd.empty() ? -1 : std::atoi(presentFd.c_str());
  dirty_ = true;
  quit_ = false;
  lastBusyTicks_ = SDL_GetTicks64();
  rested_ = false;
  return true;
}

std::string DesktopHost::rendererName() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
  return info.name ? info.name : "";
}

void DesktopHost::close() {
  if (window_) NSRunLoop::main().setWakeUp(nullptr);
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
  // The frame is stretched over the whole window, so a window that has another size than the
  // one asked for (a window manager that kept the old size on a turn, or has not given the new
  // one yet) still shows all of it: the pointer is read against what the window shows.
  int shownWidth = 0, shownHeight = 0;
  if (window_) SDL_GetWindowSize(window_, &shownWidth, &shownHeight);
  const double px = shownWidth > 0 ? x * static_cast<double>(pixelWidth_) / shownWidth : x;
  const double py = shownHeight > 0 ? y * static_cast<double>(pixelHeight_) / shownHeight : y;
  // Where the pointer is on the frame, then where that is on the upright screen.
  double wx = px / scale_, wy = py / scale_;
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
        case SDLK_DELETE: onKey(Key::Delete); return true;
        case SDLK_HOME: onKey(Key::Home); return true;
        case SDLK_END: onKey(Key::End); return true;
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

double DesktopHost::sleepFor(const Due& due, double maxWait) {
  double sleep = maxWait;
  if (due.workPosted) return 0;
  if (due.untilTimer >= 0) sleep = std::min(sleep, due.untilTimer);
  if (due.wantsFrame) sleep = std::min(sleep, std::max(0.0, due.untilFrameSlot));
  return std::max(0.0, sleep);
}

DesktopHost::Due DesktopHost::due() {
  auto& loop = NSRunLoop::main();
  Due d;
  d.workPosted = loop.hasPostedWork();
  // A virtual clock moves only when told: its timers never come due by waiting.
  auto clock = loop.clock();
  double next = loop.nextTimerFireTime();
  if (next >= 0 && !clock->isVirtual()) d.untilTimer = std::max(0.0, next - clock->now());
  d.wantsFrame = dirty_ || (animating && animating());
  if (d.wantsFrame && frames_ > 0) {
    std::uint64_t since = SDL_GetTicks64() - lastFrameTicks_;
    d.untilFrameSlot = since >= kFrameTicks ? 0 : static_cast<double>(kFrameTicks - since) / 1000.0;
  }
  return d;
}

bool DesktopHost::step(double maxWait) {
  if (!window_) return false;
  // Sleep until something is due; SDL waits on the display connection and wakes for input, the
  // host's wake event or the end of the time.
  double sleep = sleepFor(due(), maxWait);
  bool busy = false;
  // Time the app would sleep goes to its idle work first, a step at a time.
  if (sleep > 0 && NSRunLoop::main().runIdleStep()) sleep = 0, busy = true;
  const bool restDue = onRest && !rested_;
  if (restDue) {
    const double atRest = static_cast<double>(SDL_GetTicks64() - lastBusyTicks_) / 1000.0;
    sleep = std::min(sleep, std::max(0.0, restAfter - atRest));
  }
  int timeoutMs = std::isinf(sleep) ? -1 : static_cast<int>(std::min(std::ceil(sleep * 1000), 3600000.0));
  SDL_Event e;
  bool got = timeoutMs == 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeoutMs) != 0;
  if (timeoutMs != 0) ++wakes_;
  while (got) {
    if (e.type == wakeEvent_) wakePending_ = false;
    else if (handleEvent(&e)) dirty_ = true, busy = true;
    got = SDL_PollEvent(&e) != 0;
  }
  // Run what is ready, within a few milliseconds so input and frames keep flowing even when the
  // app keeps posting work; anything that ran may have changed the screen.
  std::uint64_t budgetEnd = SDL_GetTicks64() + 8;
  while (NSRunLoop::main().runOnce(0)) {
    dirty_ = true;
    busy = true;
    if (SDL_GetTicks64() >= budgetEnd) break;
  }
  if (!dirty_ && animating && animating()) dirty_ = true;
  followOrientation();
  // At most one frame per display refresh (vsync paces presents where it is available).
  if (dirty_ && (frames_ == 0 || SDL_GetTicks64() - lastFrameTicks_ >= kFrameTicks)) redraw(), busy = true;
  const std::uint64_t now = SDL_GetTicks64();
  if (busy) {
    lastBusyTicks_ = now;
    rested_ = false;
  } else if (restDue && static_cast<double>(now - lastBusyTicks_) >= restAfter * 1000.0) {
    rested_ = true;
    onRest();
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
  if (presentFd_ >= 0) {
    const std::string line = "frame " + std::to_string(frames_) + " window " + std::to_string(nativeWindow()) + "\n";
    // A watcher that has gone must not end the app (no SIGPIPE), nor a slow one hold a frame.
    if (::send(presentFd_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
      presentFd_ = -1;
  }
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
  bool ok = PngFile::write(s, path);
  cairo_surface_destroy(s);
  return ok;
}
