// Draws the pictures of the app package from images.manifest, one PNG per line, and on request a
// contact sheet of the whole set for people reviewing it. At scale 2 a picture is written as
// "<name>@2x.png", two pixels a point, which the app reads at its size in points. Beside each PNG
// goes its pixels ready to draw ("<file>.pixels": a 64-byte header, "KPPIXEL1", the number
// 0x01020304, width, height, row stride and 1 for an opaque picture (else 0) as 32-bit numbers of
// this machine, then the rows as premultiplied 32-bit ARGB), which the app maps instead of decoding
// the PNG. An opaque picture is drawn as one, as its PNG (written without alpha) would be.
//   kp-artgen MANIFEST OUTDIR [--scale 1|2] [--sheet FILE.png]
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ArtManifest.h"
#include "ArtPainter.h"

namespace {

bool writePixels(cairo_surface_t* picture, const std::string& path) {
  cairo_surface_flush(picture);
  const std::uint32_t width = static_cast<std::uint32_t>(cairo_image_surface_get_width(picture));
  const std::uint32_t height = static_cast<std::uint32_t>(cairo_image_surface_get_height(picture));
  const std::uint32_t stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(picture));
  const unsigned char* data = cairo_image_surface_get_data(picture);
  bool opaque = true;
  for (std::uint32_t y = 0; y < height && opaque; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (std::uint32_t x = 0; x < width && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
  }
  char header[64] = {};
  std::memcpy(header, "KPPIXEL1", 8);
  const std::uint32_t fields[5] = {0x01020304u, width, height, stride, opaque ? 1u : 0u};
  std::memcpy(header + 8, fields, sizeof fields);
  // Written beside and then put in place whole: a running app maps these files, and one cut short
  // under its mapping would stop it.
  const std::string fresh = path + ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out.write(header, sizeof header);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(std::size_t(stride) * height));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(fresh, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string manifestPath, outDir, sheetPath;
  double scale = 1;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--scale" && i + 1 < argc) {
      try {
        scale = std::stod(argv[++i]);
      } catch (const std::exception&) {
        scale = 0;
      }
    } else if (a == "--sheet" && i + 1 < argc) {
      sheetPath = argv[++i];
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || (scale != 1 && scale != 2)) {
    std::cerr << "usage: kp-artgen MANIFEST OUTDIR [--scale 1|2] [--sheet FILE.png]\n";
    return 2;
  }
  manifestPath = positional[0];
  outDir = positional[1];

  // Without its fonts every icon would come out as an empty box: stop the build and say why.
  if (auto missing = ArtPainter::missingFonts(); !missing.empty()) {
    for (const auto& font : missing) std::cerr << "kp-artgen: the font " << font << " is not installed\n";
    std::cerr << "kp-artgen: run scripts/setup to install the fonts the pictures are drawn with\n";
    return 1;
  }

  std::ifstream in(manifestPath);
  if (!in) {
    std::cerr << "kp-artgen: cannot read " << manifestPath << "\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);

  std::string raw;
  int lineNo = 0, made = 0, failed = 0;
  std::map<std::string, int> seen;  // file name -> line that made it
  std::vector<std::pair<std::string, cairo_surface_t*>> sheet;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    ArtSpec spec;
    std::string error;
    std::vector<std::string> warnings;
    const bool ok = ArtManifest::parseLine(raw, spec, error, warnings);
    for (const auto& w : warnings) std::cerr << manifestPath << ":" << lineNo << ": warning: " << w << "\n";
    if (!ok) {
      std::cerr << manifestPath << ":" << lineNo << ": " << error << "\n";
      ++failed;
      continue;
    }
    const std::string file = ArtManifest::fileNameFor(spec.name);
    if (auto [it, fresh] = seen.emplace(file, lineNo); !fresh) {
      std::cerr << manifestPath << ":" << lineNo << ": " << file << " already made on line " << it->second << "\n";
      ++failed;
      continue;
    }
    cairo_surface_t* picture = ArtPainter::draw(spec, scale);
    // One file a picture: the one of the other scale, left by an earlier build, would shadow it.
    const std::string plain = (std::filesystem::path(outDir) / file).string();
    const std::string doubled = plain.substr(0, plain.size() - 4) + "@2x.png";
    const std::string path = scale == 2 ? doubled : plain;
    std::filesystem::remove(scale == 2 ? plain : doubled, ec);
    std::filesystem::remove((scale == 2 ? plain : doubled) + ".pixels", ec);
    if (cairo_surface_write_to_png(picture, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::cerr << "kp-artgen: cannot write " << path << "\n";
      cairo_surface_destroy(picture);
      ++failed;
      continue;
    }
    if (!writePixels(picture, path + ".pixels")) {
      std::cerr << "kp-artgen: cannot write " << path << ".pixels\n";
      cairo_surface_destroy(picture);
      ++failed;
      continue;
    }
    ++made;
    if (sheetPath.empty()) cairo_surface_destroy(picture);
    else sheet.emplace_back(spec.name, picture);
  }
  if (!sheetPath.empty()) {
    cairo_surface_t* contact = ArtPainter::contactSheet(sheet);
    if (cairo_surface_write_to_png(contact, sheetPath.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::cerr << "kp-artgen: cannot write " << sheetPath << "\n";
      ++failed;
    }
    cairo_surface_destroy(contact);
    for (auto& [name, picture] : sheet) cairo_surface_destroy(picture);
  }
  std::cout << "kp-artgen: " << made << " pictures in " << outDir << "\n";
  return failed == 0 ? 0 : 1;
}
