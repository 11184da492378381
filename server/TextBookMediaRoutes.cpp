// Pictures of the sample course: textbook covers "/media/textbook/<id>.png" and unit pictures
// "/media/unit/<id>.png", drawn on request for the ids the course holds (404 for any other).
#include <cstdint>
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

// A cover: a coloured board, a light title band, a spine on the left and a few "text" lines.
std::string coverPng(long long id, int w = 180, int h = 240) {
  const Rgb c = tint(id);
  std::vector<std::uint8_t> px;
  px.reserve(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb p = c;
      if (x < 12) {
        p = {std::uint8_t(c.r / 2), std::uint8_t(c.g / 2), std::uint8_t(c.b / 2)};
      } else if (y > h * 0.15 && y < h * 0.40 && x > 24 && x < w - 12) {
        p = {250, 246, 232};
        const bool line = (y > h * 0.20 && y < h * 0.24) || (y > h * 0.30 && y < h * 0.33 && x < w * 0.7);
        if (line) p = {90, 90, 110};
      } else if (y > h * 0.55) {
        const int cx = x - w / 2 - 6, cy = y - int(h * 0.75);
        if (cx * cx + cy * cy < (w / 5) * (w / 5)) p = {255, 214, 90};
      }
      px.insert(px.end(), {p.r, p.g, p.b, 255});
    }
  }
  return PngWriter::rgba(w, h, px);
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
    const bool known = id && name.ends_with(".png") &&
                       api.context().db().queryOne("SELECT 1 FROM textbooks WHERE id = ?", {*id});
    sendPng(res, known ? coverPng(*id) : std::string());
  });
  api.pagesUnder("/media/unit/", [&api](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    auto id = TextBookCourse::parseId(name.size() > 4 ? name.substr(0, name.size() - 4) : "");
    const bool known = id && name.ends_with(".png") && TextBookCourse::unitExists(api.context().db(), *id);
    sendPng(res, known ? unitPng(*id) : std::string());
  });
}
