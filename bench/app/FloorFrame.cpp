// The floor of the cold-start benchmark: a bare program linked with the same libraries as the app,
// that starts as the app starts when it runs without a window (no video device opened), lays out
// and draws one phone-sized frame with Cairo and Pango (a background, a box and a line of text) and
// writes it as a PNG with the writer the app's driver writes its screenshot with, then quits.
//   kp-bench-floor OUT.png
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>

#include "render/PngFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  const int w = 375, h = 667;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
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
  const bool written = PngFile::write(surface, argv[1]);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return written ? 0 : 1;
}
