#pragma once
// The desktop window: a phone-sized SDL2 window that shows a drawn frame, turns mouse presses,
// drags and releases into touches, the wheel into scrolling and typed text into text input,
// and pumps the main run loop with the real clock between frames.
//
// The host knows nothing of views: what it draws and where input goes are given as blocks
// (UIKitHostBinding wires them to the application's key window).
//
// When the app turns a screen to landscape (it draws that screen turned a quarter over the
// upright phone, as a phone held sideways shows it), the window turns too: its width and height
// swap and the frame is drawn turned back, so the landscape screen stands upright on the desk.
// Input is turned the same way, so the app always sees points of its upright screen.
//
// Frames are shown through SDL's software renderer (one thread, the window's shared-memory
// image) unless SDL_RENDER_DRIVER names another: the frame is drawn by Cairo on the CPU in any
// case, and where OpenGL itself runs on the CPU its renderer costs several threads' time for the
// same picture. With KP_PRESENT_FD naming a connected socket, the host writes a line to it for
// each frame it shows ("frame N window XID"), so that a benchmark can watch the window from
// outside.
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class DesktopHost {
 public:
  enum class TouchPhase { Began, Moved, Ended, Cancelled };
  enum class Key { Backspace, Delete, Return, Tab, ShiftTab, Escape, Left, Right, Up, Down, Home, End };
  // How the app holds the phone. LandscapeRight: the app turned its screen a quarter clockwise
  // (the top of its content is at the phone's right edge); LandscapeLeft: the other way.
  enum class Orientation { Portrait, LandscapeRight, LandscapeLeft };

  struct Options {
    CGSize points{375, 667};  // the phone screen, in points
    double scale = 0;         // pixels per point; 0 chooses one with fitScale()
    std::string title = "kp";
    bool realClock = true;    // install the real clock on the main run loop when opened
    bool hidden = false;      // create the window without showing it
  };

  DesktopHost();
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // The scale at which the phone fills a comfortable part of a display `displayHeight` pixels
  // tall: about 85 % of its height, in steps of a quarter (1.25 on 1080 lines, 1.75 on 1440, 2.75
  // on 2160), at most 3 and at least 0.5; 1 when the height is not known.
  static double fitScale(CGSize points, int displayHeight);

  // Whether a window can be opened here: SDL_VIDEODRIVER names a driver, or DISPLAY names an X
  // server that answers, or WAYLAND_DISPLAY a socket a compositor listens on. When not, `why`
  // tells the user what is missing.
  static bool displayAvailable(std::string* why = nullptr);

  // Opens the window. False (with error()) when there is no display or SDL fails.
  bool open(const Options& options);
  void close();
  bool isOpen() const { return window_ != nullptr; }
  const std::string& error() const { return error_; }

  // Draws one frame in point coordinates into a context already scaled to pixels and cleared
  // to black.
  std::function<void(cairo_t* cr)> draw;
  // Input in point coordinates of the screen.
  std::function<void(TouchPhase phase, CGPoint point)> onTouch;
  std::function<void(CGPoint point, double dx, double dy)> onWheel;  // dx/dy in points
  std::function<void(const std::string& utf8)> onText;
  std::function<void(Key key)> onKey;
  // Whether something on the screen moves by itself now (layer animations): frames keep coming
  // while it answers true.
  std::function<bool()> animating;
  // Asked before each frame: how the app holds the phone now (default: upright).
  std::function<Orientation()> orientation;
  // Called when the user closes the window (default: stop()).
  std::function<void()> onQuit;
  // Called once when the window has been at rest for restAfter seconds (no input taken, no work
  // run, no frame drawn): the time to give back what a window at rest does not need. It wakes the
  // host once; after it the host sleeps until something happens.
  std::function<void()> onRest;
  double restAfter = 10;

  // What the host knows, after a turn, about when it has to turn again.
  struct Due {
    bool workPosted = false;     // blocks wait on the main queue
    double untilTimer = -1;      // seconds to the run loop's next timer; negative: none
    bool wantsFrame = false;     // the screen changed, or something on it moves by itself
    double untilFrameSlot = 0;   // seconds until the next frame may be drawn (one a refresh)
  };
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  // How long the host may sleep, at most `maxWait`: until posted work, a due timer or the next
  // frame of a changed or moving screen; kForever when only input can give it something to do.
  // Input, and work posted from other threads (replies, media), wake it earlier.
  static double sleepFor(const Due& due, double maxWait = kForever);

  // Asks for a redraw at the next frame.
  void setNeedsDisplay() { dirty_ = true; }
  // One turn: sleeps until input, work for the run loop or a frame is due (at most `maxWait`
  // seconds), takes the input, runs what is ready, then draws when something changed. Returns
  // false once the window has been asked to close.
  bool step(double maxWait = kForever);
  // Steps until stop() or the window is closed; returns 0.
  int run();
  // Turns that ended a sleep so far (what woke the host: input, work, a timer or a frame).
  std::uint64_t wakeCount() const { return wakes_; }
  void stop() { running_ = false; }

  double scale() const { return scale_; }
  // The phone screen in points, upright.
  CGSize points() const { return options_.points; }
  // How the window is turned now.
  Orientation currentOrientation() const { return orientation_; }
  std::uint32_t windowID() const;
  // The native X11 window id (0 on other video drivers), for tools that talk to the server.
  unsigned long nativeWindow() const;
  // Frames drawn so far.
  std::uint64_t frameCount() const { return frames_; }
  // Draws a frame now and writes it as a PNG (what the window shows).
  bool screenshot(const std::string& path);
  // Draws a frame now and shows it (for benchmarks that drive the run loop themselves).
  void drawNow() { redraw(); }
  // The name of the SDL renderer that shows the frames ("software", "opengl", ...).
  std::string rendererName() const;

 private:
  // The SDL video driver for the display that answers ("x11", "wayland", or the one the user
  // named), or "" with the reason.
  static std::string videoDriver(std::string* why);
  bool handleEvent(const void* event);
  // When the host has to turn next, from the run loop and the screen.
  Due due();
  void redraw();
  // Draws one frame into a context in window points, turned as the window is.
  void drawFrame(cairo_t* cr);
  // Turns the window when the app's orientation has changed; false when it had not.
  bool followOrientation();
  // The window's size in points (swapped in landscape).
  CGSize windowPoints() const;
  CGPoint toPoints(int x, int y) const;

  Options options_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  double scale_ = 1;
  Orientation orientation_ = Orientation::Portrait;
  bool dirty_ = true;
  bool running_ = false;
  bool quit_ = false;
  bool mouseDown_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t lastFrameTicks_ = 0;
  std::uint64_t wakes_ = 0;
  // When the host last took input, ran work or drew (SDL ticks), and whether onRest ran since.
  std::uint64_t lastBusyTicks_ = 0;
  bool rested_ = false;
  int presentFd_ = -1;
  bool sdlStarted_ = false;
  // The event that wakes the host's sleep when another thread posts work; one is in the queue
  // at a time.
  std::uint32_t wakeEvent_ = 0;
  std::atomic<bool> wakePending_{false};
};
