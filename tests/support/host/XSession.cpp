/*
 * Talks to an X server through one display connection, opened at construction and closed at
 * destruction. It checks whether a window is mapped, resizes it, sends synthetic clicks, wheel
 * steps and key strokes, and reads single pixels back. The methods assume the connection opened.
 */
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

XSession::XSession(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XSession::~XSession() {
  if (display_) XCloseDisplay(dpy(display_));
}

bool XSession::viewable(unsigned long window, int* width, int* height) {
  XWindowAttributes attrs{};
  // Returns false when the attributes cannot be read. Width and height are filled only when their
  // pointers are given.
  if (!XGetWindowAttributes(dpy(display_), window, &attrs)) return false;
  if (width) *width = attrs.width;
  if (height) *height = attrs.height;
  return attrs.map_state == IsViewable;
}

namespace {
void pressAndRelease(Display* d, unsigned long window, int x, int y, unsigned int button) {
  // The pointer moves onto the spot first, and XSync flushes so the move reaches the server before
  // the button events.
  XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
  XSync(d, False);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.subwindow = None;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.same_screen = True;
    e.xbutton.button = button;
    // An X event's state lists the buttons held just before it, so only the release of button 1
    // carries Button1Mask.
    e.xbutton.state = type == ButtonRelease && button == Button1 ? Button1Mask : 0;
    e.xbutton.time = CurrentTime;
    XSendEvent(d, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XSync(d, False);
  }
}
}  // namespace

void XSession::resize(unsigned long window, int width, int height) {
  XResizeWindow(dpy(display_), window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
  XSync(dpy(display_), False);
}

void XSession::click(unsigned long window, int x, int y) { pressAndRelease(dpy(display_), window, x, y, Button1); }

void XSession::wheel(unsigned long window, int x, int y, bool down) {
  // Buttons 4 and 5 are the X wheel up and down.
  pressAndRelease(dpy(display_), window, x, y, down ? Button5 : Button4);
}

void XSession::key(unsigned long window, const char* keyName, bool shift) {
  Display* d = dpy(display_);
  auto send = [&](int type, KeySym sym, unsigned int state) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = d;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.state = state;
    e.xkey.time = CurrentTime;
    XSendEvent(d, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  };
  // Shift is pressed before the key and released after it, and the key's own events carry
  // ShiftMask, so the receiver sees a shifted stroke.
  if (shift) send(KeyPress, XK_Shift_L, 0);
  for (int type : {KeyPress, KeyRelease}) send(type, XStringToKeysym(keyName), shift ? ShiftMask : 0);
  if (shift) send(KeyRelease, XK_Shift_L, ShiftMask);
  XSync(d, False);
}

long XSession::pixel(unsigned long window, int x, int y) {
  XImage* image = XGetImage(dpy(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  // Keeps the low 24 bits, so no pixel can equal the -1 returned above when no image could be
  // read.
  long p = static_cast<long>(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return p;
}
