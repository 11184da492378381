#pragma once
// Connects the desktop window to the application: it draws the application's visible windows
// and sends mouse touches to the front-most window under the pointer, typed text and editing
// keys to the first responder (through the hardware keyboard), and wheel turns to the scroll view
// under the pointer; the window turns with the status bar's orientation.
#include <cstddef>
#include <functional>

#include "host/DesktopHost.h"

class UIKitHostBinding {
 public:
  // Installs the blocks on the host; the host may outlive nothing it was given.
  static void bind(DesktopHost& host);

  // Replaces the wheel's default (the innermost scroll view under the pointer that can move that
  // way; one page per notch when it pages): given the point and the distance in points, returns
  // whether it handled the turn.
  using WheelHandler = std::function<bool(CGPoint point, double dx, double dy)>;
  static void setWheelHandler(WheelHandler handler);

  // Draws every visible window of the application, back to front.
  static void drawApplication(cairo_t* cr);

  // What the window does once it has been at rest a while: decoded pictures that nothing shows
  // any more leave the picture cache, the scaled copies are cut to about one screen's worth (the
  // ones used last stay, so the screen shown draws as before) and the heap's free pages go back
  // to the system. The caches fill to their bounds again as screens need them.
  static void giveBackAtRest();
  // The scaled copies kept at rest, in pixel bytes.
  static constexpr std::size_t kCopiesAtRest = 6u << 20;
};
