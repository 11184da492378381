#pragma once
// A client connection to an X server for tests: it clicks and types into a window as the
// server would report a person doing so, and reads back the window's pixels. Kept apart so
// that the X headers' macros never meet the rest of the test code.
#include <cstdint>
#include <string>

class XSession {
 public:
  explicit XSession(const std::string& display);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Whether the window is shown, and its size.
  bool viewable(unsigned long window, int* width = nullptr, int* height = nullptr);
  // Gives the window another size, as a window manager may whatever its program asked for.
  void resize(unsigned long window, int width, int height);
  // A left click at (x, y) in the window: the pointer moves there, the button goes down and up.
  void click(unsigned long window, int x, int y);
  // One notch of the mouse wheel at (x, y): down shows what is further down.
  void wheel(unsigned long window, int x, int y, bool down);
  // One key press and release by key name ("7", "a", "Return"), with Shift held when asked.
  void key(unsigned long window, const char* keyName, bool shift = false);
  // 0xRRGGBB of one pixel of the window as the server shows it (-1 when unreadable).
  long pixel(unsigned long window, int x, int y);

 private:
  void* display_ = nullptr;
};
