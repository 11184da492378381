// Pictures of the sample course: textbook covers "/media/textbook/<id>.png" (with the textbook's
// name on them) and unit pictures "/media/unit/<id>.png", drawn on request for the ids the course
// holds (404 for any other).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PngWriter.h"
#include "Routes.h"
#include "TextBookCourse.h"

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

Rgb tint(long long id) {
  const std::uint32_t h = PngWriter::crc32(std::to_string(id));
  return {std::uint8_t(60 + (h & 0x7F)), std::uint8_t(90 + ((h >> 8) & 0x7F)), std::uint8_t(110 + ((h >> 16) & 0x7F))};
}

// The cover as the textbook choice shows it on a 375-point-wide screen (half the width less its
// margins, a third of the height).
constexpr int kCoverWidth = 178;
constexpr int kCoverHeight = 222;

// Bright boards in the app's own colours: its sky blue, orange, green, pink and violet.
struct Colour {
  double r, g, b;
};
constexpr Colour kBoards[] = {
    {0.17, 0.70, 0.86}, {1.00, 0.60, 0.22}, {0.30, 0.74, 0.42}, {0.95, 0.44, 0.55}, {0.58, 0.47, 0.87}};

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Draws `text` centred in the band [x, x + width] from `y` down; returns the height it took.
double centredText(cairo_t* cr, PangoFontMap* fonts, const std::string& text, const char* font, double x, double y,
                   double width, Colour colour) {
  PangoContext* context = pango_font_map_create_context(fonts);
  pango_cairo_update_context(cr, context);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, text.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(description);
  g_object_unref(layout);
  g_object_unref(context);
  return h;
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A cover a pupil can tell from the others: a bright board, a white card with the publisher,
// "英语" and the grade and term in large type (the whole name, whatever its form), and a row of
// letter balloons.
std::string drawCover(long long id, const std::string& name) {
  // One font map for the life of the server, used under a lock: covers are drawn rarely and kept.
  static PangoFontMap* fonts = pango_cairo_font_map_new();
  const Colour board = kBoards[static_cast<std::size_t>(id > 0 ? id - 1 : 0) % std::size(kBoards)];
  const Colour deep{board.r * 0.62, board.g * 0.62, board.b * 0.62};
  const double w = kCoverWidth, h = kCoverHeight;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCoverWidth, kCoverHeight);
  cairo_t* cr = cairo_create(surface);

  cairo_set_source_rgb(cr, board.r, board.g, board.b);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, deep.r, deep.g, deep.b);  // the spine
  cairo_rectangle(cr, 0, 0, 9, h);
  cairo_fill(cr);

  const double cardX = 18, cardY = 14, cardW = w - 30, cardH = 132;
  roundedRect(cr, cardX, cardY, cardW, cardH, 12);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);

  // "人教版PEP英语三年级上册": publisher, subject, grade and term.
  const std::string subject = "英语";
  const std::size_t at = name.find(subject);
  const double textX = cardX + 6, textW = cardW - 12;
  const Colour ink{0.20, 0.22, 0.28};
  if (at != std::string::npos && at > 0 && at + subject.size() < name.size()) {
    double y = cardY + 10;
    y += centredText(cr, fonts, name.substr(0, at), "WenQuanYi Micro Hei 11", textX, y, textW, {0.45, 0.47, 0.52}) + 2;
    y += centredText(cr, fonts, subject, "WenQuanYi Micro Hei Bold 26", textX, y, textW, deep) + 4;
    centredText(cr, fonts, name.substr(at + subject.size()), "WenQuanYi Micro Hei Bold 16", textX, y, textW, ink);
  } else {
    centredText(cr, fonts, name, "WenQuanYi Micro Hei Bold 16", textX, cardY + 18, textW, ink);
  }

  // Balloons "A", "B", "C" on strings below the card.
  const char* letters[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    const double cx = 50 + i * 38, cy = 176 + (i == 1 ? -6 : 0), r = 15;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, cx, cy + r);
    cairo_line_to(cr, cx + (i - 1) * 4, h - 8);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, i == 1 ? 1.0 : 1.0, i == 1 ? 0.85 : 0.95, i == 1 ? 0.30 : 0.85);
    cairo_fill(cr);
    centredText(cr, fonts, letters[i], "WenQuanYi Micro Hei Bold 14", cx - r, cy - 10, 2 * r, deep);
  }

  cairo_destroy(cr);
  std::string png;
  cairo_surface_flush(surface);
  cairo_surface_write_to_png_stream(surface, appendPng, &png);
  cairo_surface_destroy(surface);
  return png;
}

// Covers are drawn once per textbook name and kept.
std::string coverPng(long long id, const std::string& name) {
  static std::mutex mutex;
  static std::map<std::pair<long long, std::string>, std::string> drawn;
  std::lock_guard<std::mutex> lock(mutex);
  auto& png = drawn[{id, name}];
  if (png.empty()) png = drawCover(id, name);
  return png;
}

// A unit picture: sky, a hill and a sun, the hill's colour taken from the id.
std::string unitPng(long long id, int w = 200, int h = 150) {
  const Rgb c = tint(id);
  std::vector<std::uint8_t> px;
  px.reserve(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb p{200, 230, 250};
      const int dx = x - w / 2, dy = y - h - h / 3;
      if (dx * dx + dy * dy < (h * 3 / 4) * (h * 3 / 4)) p = c;
      const int sx = x - w * 3 / 4, sy = y - h / 4;
      if (sx * sx + sy * sy < 18 * 18) p = {255, 200, 60};
      px.insert(px.end(), {p.r, p.g, p.b, 255});
    }
  }
  return PngWriter::rgba(w, h, px);
}

void sendPng(httplib::Response& res, const std::string& png) {
  if (png.empty()) {
    res.status = 404;
    res.set_content("", "text/plain");
    return;
  }
  res.status = 200;
  res.set_content(png, "image/png");
}

}  // namespace

void registerTextBookMediaRoutes(Api& api) {
  api.pagesUnder("/media/textbook/", [&api](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    auto id = TextBookCourse::parseId(name.size() > 4 ? name.substr(0, name.size() - 4) : "");
    const auto book = id && name.ends_with(".png")
                          ? api.context().db().queryOne("SELECT name FROM textbooks WHERE id = ?", {*id})
                          : std::nullopt;
    sendPng(res, book ? coverPng(*id, (*book)["name"].get<std::string>()) : std::string());
  });
  api.pagesUnder("/media/unit/", [&api](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    auto id = TextBookCourse::parseId(name.size() > 4 ? name.substr(0, name.size() - 4) : "");
    const bool known = id && name.ends_with(".png") && TextBookCourse::unitExists(api.context().db(), *id);
    sendPng(res, known ? unitPng(*id) : std::string());
  });
}
