// The floor of the cold-start benchmark: a bare program linked with the same libraries as the app,
// that starts as the app starts, lays out and draws one phone-sized frame with Cairo and Pango (a
// background, a box and a line of text) and writes it as a PNG with the writer the app's driver
// writes its screenshot with, then quits. With --window SCALE the frame is drawn at that scale and
// shown first in a window of its size on the display (as the app's window shows frames: SDL, a
// renderer, a streaming texture); without, it opens no video device, as the app without a window.
// With KP_PRESENT_FD naming a socket, it tells of the frame it shows there as the app's window
// does ("frame 1 window XID") and keeps the window open until it is stopped (at most a minute),
// for a benchmark that watches the window from outside.
//   kp-bench-floor [--window SCALE] OUT.png
#include <SDL.h>
#include <sys/socket.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/PngFile.h"

// Last: the X11 headers it brings define macros (None, Status) that other headers use as names.
#include <SDL_syswm.h>

namespace {

void drawFrame(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0.86, 0.91, 0.96);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.4, 0.7, 0.4);
  cairo_rectangle(cr, 37, 225, 150, 200);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("sans-serif 17px");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "floor 学习统计", -1);
  cairo_move_to(cr, 60, 320);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

// A window of the picture's size that shows it (through a streaming texture, as the app's window
// shows its frames); false when no window opens.
bool showInWindow(cairo_surface_t* picture) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
  if (!window) return false;
  // The renderer the app's window takes: the software one unless SDL_RENDER_DRIVER names another,
  // on the display's own image.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  cairo_surface_flush(picture);
  const unsigned char* from = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  for (int y = 0; y < h; ++y) std::memcpy(static_cast<unsigned char*>(pixels) + y * pitch, from + y * stride, std::size_t(w) * 4);
  SDL_UnlockTexture(texture);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  SDL_PumpEvents();
  if (const char* fd = std::getenv("KP_PRESENT_FD")) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    unsigned long xid = 0;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) xid = info.info.x11.window;
    const std::string line = "frame 1 window " + std::to_string(xid) + "\n";
    ::send(std::atoi(fd), line.data(), line.size(), MSG_NOSIGNAL);
    for (int i = 0; i < 6000; ++i) {
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 0;
  const char* out = nullptr;
  if (argc == 4 && std::strcmp(argv[1], "--window") == 0) {
    scale = std::atof(argv[2]);
    out = argv[3];
  } else if (argc == 2) {
    out = argv[1];
  }
  if (!out || (argc == 4 && scale <= 0)) {
    std::fprintf(stderr, "usage: %s [--window SCALE] OUT.png\n", argv[0]);
    return 2;
  }
  const double at = scale > 0 ? scale : 1;
  const int w = static_cast<int>(std::lround(375 * at)), h = static_cast<int>(std::lround(667 * at));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, at, at);
  drawFrame(cr);
  cairo_destroy(cr);
  if (scale > 0 && !showInWindow(surface)) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  const bool written = PngFile::write(surface, out);
  cairo_surface_destroy(surface);
  return written ? 0 : 1;
}
