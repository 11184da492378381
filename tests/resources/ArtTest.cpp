// The picture generator: every manifest line gives a finished picture of its stated size, and lines
// written by hand in any form (a kind, none, an unknown one, the older caption form) still draw.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ArtManifest.h"
#include "ArtPainter.h"
#include "paint/CairoPaint.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

namespace {

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel pixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  std::uint32_t px = row[x];
  return {int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF), int(px >> 24)};
}

int distinctPixels(cairo_surface_t* s) {
  std::set<std::uint32_t> seen;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  cairo_surface_flush(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < w && seen.size() < 8; ++x) seen.insert(row[x]);
  }
  return static_cast<int>(seen.size());
}

// The old placeholder: an opaque rectangle whose border is one colour all round.
bool looksLikeOldPlaceholder(cairo_surface_t* s) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  Pixel corner = pixelAt(s, 0, 0);
  return corner.a == 255 && corner == pixelAt(s, w / 2, 0) && corner == pixelAt(s, 0, h / 2) &&
         corner == pixelAt(s, w - 1, h - 1);
}

ArtSpec parse(const std::string& line, std::vector<std::string>* warningsOut = nullptr) {
  ArtSpec spec;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(ArtManifest::parseLine(line, spec, error, warnings)) << line << ": " << error;
  if (warningsOut) *warningsOut = warnings;
  return spec;
}

// Mean difference per channel between two surfaces of one size.
double meanDifference(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Pixel p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
    }
  return sum / (4.0 * w * h);
}

}  // namespace

TEST(ArtTest, EveryManifestLineIsInThePackageAtItsSizeAndFinished) {
  std::ifstream in(std::string(KP_ROOT_DIR) + "/resources/images/images.manifest");
  ASSERT_TRUE(in);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    ++lines;
    std::vector<std::string> warnings;
    ArtSpec spec = parse(line, &warnings);
    EXPECT_TRUE(spec.kindGiven) << line;
    EXPECT_TRUE(warnings.empty()) << line << ": " << (warnings.empty() ? "" : warnings[0]);
    // As the app asks for it: by name, at its size in points, two pixels a point.
    auto image = UIImage::imageNamed(spec.name);
    ASSERT_TRUE(image) << spec.name;
    EXPECT_EQ(image->size().width, spec.width) << spec.name;
    EXPECT_EQ(image->size().height, spec.height) << spec.name;
    EXPECT_EQ(image->scale(), 2) << spec.name;
    EXPECT_GT(distinctPixels(image->surface()), 2) << spec.name << " is a flat fill";
    EXPECT_FALSE(looksLikeOldPlaceholder(image->surface())) << spec.name;
  }
  EXPECT_GT(lines, 150);
}

TEST(ArtTest, TheBuildDrawsTheSheetOfEveryPictureAfreshWhenTheManifestChanges) {
  namespace fs = std::filesystem;
  const fs::path sheet = KP_PICTURE_SHEET;
  const fs::path manifest = fs::path(KP_ROOT_DIR) / "resources/images/images.manifest";
  ASSERT_TRUE(fs::exists(sheet)) << sheet;
  EXPECT_GE(fs::last_write_time(sheet), fs::last_write_time(manifest)) << "the sheet is older than the manifest";
  cairo_surface_t* s = cairo_image_surface_create_from_png(sheet.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(cairo_image_surface_get_height(s), 1000);
  cairo_surface_destroy(s);
}

TEST(ArtTest, APictureOfTwoPixelsAPointDrawsAtItsSizeInPoints) {
  // The same picture drawn at scale 1 is what a screen of one pixel a point should show.
  ArtSpec spec = parse("board_03 300x200 panel cream");
  cairo_surface_t* expected = ArtPainter::draw(spec, 1);
  auto image = UIImage::imageNamed("board_03");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->scale(), 2);

  cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200);
  cairo_t* cr = cairo_create(drawn);
  CairoPaint::drawImage(cr, image, CGRectMake(0, 0, 300, 200), ImagePlacement::ScaleToFill, 1);
  cairo_destroy(cr);
  EXPECT_LT(meanDifference(drawn, expected), 6);

  // Stretched from its centre, as the personal centre shows it: the corners keep their size.
  cairo_surface_t* stretched = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 400);
  cr = cairo_create(stretched);
  CairoPaint::drawImage(cr, image->stretchableImageWithLeftCapWidth(150, 100), CGRectMake(0, 0, 300, 400),
                        ImagePlacement::ScaleToFill, 1);
  cairo_destroy(cr);
  for (auto [x, y] : {std::pair{4, 4}, std::pair{295, 4}, std::pair{10, 12}}) {
    Pixel p = pixelAt(stretched, x, y), q = pixelAt(expected, x, y);
    EXPECT_NEAR(p.a, q.a, 40) << x << "," << y;
  }
  Pixel bottom = pixelAt(stretched, 150, 395), expectedBottom = pixelAt(expected, 150, 195);
  EXPECT_NEAR(bottom.a, expectedBottom.a, 40);

  // As a pattern colour (a screen's background) it repeats every 300 points, not every 600 pixels.
  cairo_surface_t* tiled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200);
  cr = cairo_create(tiled);
  CairoPaint::fillRect(cr, CGRectMake(0, 0, 300, 200), UIColor::colorWithPatternImage(image), 0);
  cairo_destroy(cr);
  EXPECT_LT(meanDifference(tiled, expected), 6);

  for (auto* s : {expected, drawn, stretched, tiled}) cairo_surface_destroy(s);
}

TEST(ArtTest, LinesInEveryFormDrawAtTheirSizeAndScale) {
  // One line per kind as the manifest writes them, then the forms other people's lines may take.
  const char* lines[] = {
      "bg          375x667 background sun hills",
      "bar         375x64  bar",
      "board       300x200 panel frame",
      "field       270x40  field icon=lock",
      "go          270x43  button grass \"开始\"",
      "go_pressed  80x30   button round pressed",
      "tick        30x30   icon disc grass icon=check",
      "face        40x40   icon emoji=🐛",
      "coin        20x20   figure coin",
      "tab         85x45   tab selected icon=book \"学习\"",
      "track       100x6   line",
      "mark        200x125 logo \"kp 英语|小学\"",
      "star_full   30x30",
      "board_exam  300x200 #f4ead2 [corner] board_exam",
      "thing       44x44   sparkle",
      "plain       120x90  icon",
  };
  for (const char* line : lines) {
    ArtSpec spec = parse(line);
    cairo_surface_t* picture = ArtPainter::draw(spec, 2);
    EXPECT_EQ(cairo_image_surface_get_width(picture), spec.width * 2) << line;
    EXPECT_EQ(cairo_image_surface_get_height(picture), spec.height * 2) << line;
    EXPECT_GT(distinctPixels(picture), 2) << line << " is a flat fill";
    EXPECT_FALSE(looksLikeOldPlaceholder(picture)) << line;
    cairo_surface_destroy(picture);
  }
}

TEST(ArtTest, LinesWithoutAKindGetOneFromTheirNameAndDropTheOldCaption) {
  struct Case {
    const char* line;
    ArtKind kind;
    const char* icon;
    const char* text;
  };
  const Case cases[] = {
      {"star_full 30x30", ArtKind::Icon, "star", ""},
      {"star_empty 30x30 #cccccc star", ArtKind::Icon, "star-o", ""},
      {"star_half 24x24", ArtKind::Icon, "star-half-o", ""},
      {"bg_study 375x667 #dbe9f6 bg_study 背景", ArtKind::Background, "", ""},
      {"btn_next 120x40 #43a047 下一步", ArtKind::Button, "chevron-right", ""},
      {"board_exam 300x200 #f4ead2 [corner] board_exam", ArtKind::Panel, "", ""},
      {"dui 30x30 #43a047 dui ✓", ArtKind::Icon, "check", ""},
      {"choose5 30x30 #90caf9 F", ArtKind::Icon, "", "F"},
      {"btn_record 60x60 #e53935 录音", ArtKind::Icon, "microphone", ""},
      {"btn_ok 80x30 #43a047 确定", ArtKind::Button, "check", ""},
      {"exam_nav 375x64", ArtKind::Bar, "", ""},
      {"progress_line 300x4", ArtKind::Line, "", ""},
      {"qq_17 20x20", ArtKind::Icon, "", ""},
      {"picture_holder 200x150", ArtKind::Panel, "", ""},
  };
  for (const auto& c : cases) {
    ArtSpec spec = parse(c.line);
    EXPECT_FALSE(spec.kindGiven) << c.line;
    EXPECT_EQ(spec.kind, c.kind) << c.line;
    EXPECT_EQ(spec.icon, c.icon) << c.line;
    EXPECT_EQ(spec.text, c.text) << c.line << ": only a caption that is a mark reaches the picture";
  }

  // An unknown kind is reported and the kind guessed; the rest of the line still counts.
  std::vector<std::string> warnings;
  ArtSpec spec = parse("btn_go 120x40 sparkle coral \"出发\"", &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("sparkle"), std::string::npos);
  EXPECT_EQ(spec.kind, ArtKind::Button);
  EXPECT_EQ(spec.text, "出发");
}

TEST(ArtTest, LinesThatCannotGiveAPictureAreRefused) {
  for (const char* line : {"../escape 10x10 icon", "sub/dir.png 10x10 icon", "wide 0x10 icon", "huge 5000x10 panel",
                           "nosize", "bad tenxten panel"}) {
    ArtSpec spec;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_FALSE(ArtManifest::parseLine(line, spec, error, warnings)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(ArtTest, TheFontCheckTellsAnInstalledFamilyFromAMissingOne) {
  EXPECT_TRUE(ArtPainter::missingFonts().empty());
  EXPECT_TRUE(ArtPainter::hasFontFamily("forkawesome"));
  EXPECT_FALSE(ArtPainter::hasFontFamily("No Such Family For Pictures"));
}

TEST(ArtTest, AnEdgeTabKeepsToTheSideItPointsTo) {
  // The page arrows lie over the pages' edges: their picture leaves all but a slim band clear.
  for (const char* side : {"left", "right"}) {
    SCOPED_TRACE(side);
    cairo_surface_t* tab = ArtPainter::draw(parse(std::string("tab 40x40 figure edge icon=chevron-") + side), 2);
    int inside = 0, outside = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const bool band = std::string(side) == "left" ? x < 20 : x >= 60;
        if (pixelAt(tab, x, y).a == 0) continue;
        (band ? inside : outside)++;
      }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    cairo_surface_destroy(tab);
  }
}

// Small marks must stand out from what the screens show them on: a good part of the picture
// differs plainly from that colour (an unlit star on a white list, the region arrow on the
// blue title bar).
TEST(ArtTest, SmallMarksStandOutFromWhatTheyAreShownOn) {
  const struct {
    const char* name;
    double r, g, b;
  } cases[] = {{"star_n", 1, 1, 1}, {"star_s", 1, 1, 1}, {"down", 0.25, 0.6, 0.9}};
  for (const auto& c : cases) {
    auto image = UIImage::imageNamed(c.name);
    ASSERT_TRUE(image) << c.name;
    const int w = static_cast<int>(image->size().width * 4), h = static_cast<int>(image->size().height * 4);
    cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(shown);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_paint(cr);
    CairoPaint::drawImage(cr, image, CGRectMake(0, 0, w, h), ImagePlacement::ScaleToFill, 1);
    cairo_destroy(cr);
    int plain = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Pixel p = pixelAt(shown, x, y);
        const double diff = std::abs(p.r - c.r * 255) + std::abs(p.g - c.g * 255) + std::abs(p.b - c.b * 255);
        if (diff > 120) ++plain;
      }
    EXPECT_GT(plain, w * h / 10) << c.name << " " << plain;
    cairo_surface_destroy(shown);
  }
}

// Pills that screens write a white title on are dark enough for it (contrast of at least 4.5 to 1
// at their middle).
TEST(ArtTest, PillsUnderWhiteTitlesAreDarkEnoughForThem) {
  auto luminance = [](const Pixel& p) {
    auto lin = [](int c) {
      const double v = c / 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
  };
  for (const char* name : {"onebtn", "anleft", "mid", "anright"}) {
    auto image = UIImage::imageNamed(name);
    ASSERT_TRUE(image) << name;
    cairo_surface_t* s = image->surface();
    const Pixel middle = pixelAt(s, cairo_image_surface_get_width(s) / 2, cairo_image_surface_get_height(s) / 2);
    ASSERT_EQ(middle.a, 255) << name;
    EXPECT_GE(1.05 / (luminance(middle) + 0.05), 4.5) << name;
  }
}
