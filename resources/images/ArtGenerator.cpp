// Builds the placeholder art of the app package from images.manifest: one PNG per line, a
// coloured rectangle with a darker border and its caption, so screens are recognisable in
// screenshots. Usage: kp-artgen MANIFEST OUTDIR
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <map>
#include <string>

namespace {

struct ArtLine {
  std::string name;
  int width = 0;
  int height = 0;
  double r = 0, g = 0, b = 0, a = 1;
  std::string caption;
  // The picture sits behind a title or other content: caption small in the top-left corner.
  bool corner = false;
};

bool parseColour(const std::string& text, ArtLine& line) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  unsigned int v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
    std::string part = text.substr(1 + i * 2, 2);
    if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    v[i] = static_cast<unsigned int>(std::stoul(part, nullptr, 16));
  }
  line.r = v[0] / 255.0;
  line.g = v[1] / 255.0;
  line.b = v[2] / 255.0;
  line.a = v[3] / 255.0;
  return true;
}

bool parseLine(const std::string& raw, ArtLine& line, std::string& error) {
  std::istringstream in(raw);
  std::string size, colour;
  if (!(in >> line.name >> size >> colour)) {
    error = "expected: name WIDTHxHEIGHT #colour caption";
    return false;
  }
  if (line.name.find('/') != std::string::npos || line.name.find("..") != std::string::npos) {
    error = "image names are plain file names";
    return false;
  }
  auto x = size.find('x');
  try {
    if (x == std::string::npos) throw std::invalid_argument(size);
    line.width = std::stoi(size.substr(0, x));
    line.height = std::stoi(size.substr(x + 1));
  } catch (const std::exception&) {
    error = "bad size '" + size + "'";
    return false;
  }
  if (line.width <= 0 || line.height <= 0 || line.width > 4096 || line.height > 4096) {
    error = "size out of range";
    return false;
  }
  if (!parseColour(colour, line)) {
    error = "bad colour '" + colour + "'";
    return false;
  }
  std::getline(in, line.caption);
  auto first = line.caption.find_first_not_of(" \t");
  line.caption = first == std::string::npos ? std::string() : line.caption.substr(first);
  static const std::string kCorner = "[corner]";
  if (line.caption.compare(0, kCorner.size(), kCorner) == 0) {
    line.corner = true;
    line.caption = line.caption.substr(kCorner.size());
    first = line.caption.find_first_not_of(" \t");
    line.caption = first == std::string::npos ? std::string() : line.caption.substr(first);
  }
  if (line.caption.empty()) line.caption = line.name;
  return true;
}

std::string fileNameFor(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) return name;
  return name + ".png";
}

bool draw(const ArtLine& line, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, line.width, line.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, line.r, line.g, line.b, line.a);
  cairo_paint(cr);

  // Border: the fill colour darkened, opaque enough to show on a transparent fill.
  double border = std::clamp(std::min(line.width, line.height) / 40.0, 1.0, 3.0);
  // Screen-sized pictures are backgrounds: their caption goes small to the bottom edge, out of
  // the way of what the screen puts on them.
  const bool background = line.width >= 300 && line.height >= 300;
  const bool corner = line.corner && !background;
  if (line.width > 4 && line.height > 4) {
    cairo_set_source_rgba(cr, line.r * 0.55, line.g * 0.55, line.b * 0.55, std::max(line.a, 0.6));
    cairo_set_line_width(cr, border);
    cairo_rectangle(cr, border / 2, border / 2, line.width - border, line.height - border);
    cairo_stroke(cr);
  }

  // Caption, shrunk until it fits; skipped on slivers where no text could be read.
  if (line.height >= 8 && line.width >= 8) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, line.caption.c_str(), -1);
    pango_layout_set_alignment(layout, corner ? PANGO_ALIGN_LEFT : PANGO_ALIGN_CENTER);
    pango_layout_set_width(layout, static_cast<int>((line.width - 2 * border) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    double size = background ? 12.0 : corner ? std::min(9.0, line.height * 0.5) : std::min(18.0, line.height * 0.6);
    int tw = 0, th = 0;
    for (; size >= 5; size -= 1) {
      PangoFontDescription* font = pango_font_description_new();
      pango_font_description_set_family(font, "WenQuanYi Micro Hei,DejaVu Sans,sans");
      pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
      pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
      pango_layout_set_font_description(layout, font);
      pango_font_description_free(font);
      pango_layout_get_pixel_size(layout, &tw, &th);
      if (th <= line.height - 2 * border) break;
    }
    double lum = 0.299 * line.r + 0.587 * line.g + 0.114 * line.b;
    bool darkText = line.a < 0.5 ? false : lum > 0.55;
    double ink = corner ? 0.55 : 0.92;  // a corner caption stays in the background
    if (darkText) cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, ink);
    else cairo_set_source_rgba(cr, 1, 1, 1, ink);
    double y = background ? line.height - th - 4 * border : corner ? border + 1 : (line.height - th) / 2.0;
    cairo_move_to(cr, corner ? border + 2 : border, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }

  cairo_destroy(cr);
  cairo_surface_flush(surface);
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kp-artgen MANIFEST OUTDIR\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "kp-artgen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::filesystem::path out(argv[2]);
  std::error_code ec;
  std::filesystem::create_directories(out, ec);

  std::string raw;
  int lineNo = 0, made = 0, failed = 0;
  std::map<std::string, int> seen;  // file name -> line that made it
  while (std::getline(in, raw)) {
    ++lineNo;
    auto first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos || raw[first] == '#') continue;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    ArtLine line;
    std::string error;
    if (!parseLine(raw, line, error)) {
      std::cerr << argv[1] << ":" << lineNo << ": " << error << "\n";
      ++failed;
      continue;
    }
    std::string file = fileNameFor(line.name);
    if (auto [it, fresh] = seen.emplace(file, lineNo); !fresh) {
      std::cerr << argv[1] << ":" << lineNo << ": " << file << " already made on line " << it->second << "\n";
      ++failed;
      continue;
    }
    std::string path = (out / file).string();
    if (!draw(line, path)) {
      std::cerr << "kp-artgen: cannot write " << path << "\n";
      ++failed;
      continue;
    }
    ++made;
  }
  std::cout << "kp-artgen: " << made << " images in " << out.string() << "\n";
  return failed == 0 ? 0 : 1;
}
