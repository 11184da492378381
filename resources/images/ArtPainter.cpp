/*
 * Renders pictures described by ArtSpec records with cairo and pango. ArtPainter::draw makes an
 * image surface at the requested scale and hands the spec to one draw function per ArtKind. Each
 * draw function branches on style, reads the colour, state and frame fields, and builds its
 * picture from shared helpers for shapes, gradients, shadows and fitted text. Palette colours and
 * icon glyphs come from ArtManifest by name, and a Dice seeded from the picture's name keeps
 * random placement the same on every run. hasFontFamily and missingFonts check that the three font
 * families used here are installed, and contactSheet tiles already drawn pictures onto one
 * overview sheet.
 */
#include "ArtPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The three families that all text, icon glyphs and emoji go through; missingFonts checks these
// same three.
constexpr const char* kTextFamily = "WenQuanYi Micro Hei";
constexpr const char* kIconFamily = "forkawesome";
constexpr const char* kEmojiFamily = "Noto Color Emoji";

using Colour = ArtColour;

// Dereferences the optional without a check, so every name passed here must be one that
// ArtManifest::colourNamed knows.
Colour named(const char* name) { return *ArtManifest::colourNamed(name); }

// Linear blend of every channel, alpha included: t = 0 gives a, t = 1 gives b, and mix of black
// and white at 0.25 gives 0.25 in each colour channel.
Colour mix(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Moves toward white (or, in darken, toward black) but keeps the colour's own alpha, so a
// translucent tint stays just as translucent.
Colour lighten(const Colour& c, double t) { return mix(c, Colour{1, 1, 1, c.a}, t); }
Colour darken(const Colour& c, double t) { return mix(c, Colour{0, 0, 0, c.a}, t); }
Colour withAlpha(Colour c, double a) {
  c.a = a;
  return c;
}
// Weighted brightness from 0 to 1, used to choose dark or light ink: white gives 1.0, pure red
// 0.299, pure green 0.587.
double luminance(const Colour& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is clamped to half the shorter side so opposite arcs never cross: w = 100, h = 30,
  // r = 20 becomes r = 15.
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  // A new sub-path keeps cairo from drawing a line from any earlier current point to the first
  // arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Rounded on the left, the right, both or neither: the segments of a row of joined buttons.
void segmentRect(cairo_t* cr, double x, double y, double w, double h, double r, bool roundLeft, bool roundRight) {
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  // Corners that are not rounded still get a radius of 2 rather than a sharp square, where
  // segments of a joined row meet.
  const double rl = roundLeft ? r : 2, rr = roundRight ? r : 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - rr, y + rr, rr, -M_PI / 2, 0);
  cairo_arc(cr, x + w - rr, y + h - rr, rr, 0, M_PI / 2);
  cairo_arc(cr, x + rl, y + h - rl, rl, M_PI / 2, M_PI);
  cairo_arc(cr, x + rl, y + rl, rl, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom) {
  // The gradient runs only along y, from y0 to y1, so the caller must give the same y range as the
  // shape it is about to fill.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  // Destroying the pattern here is fine because cairo_set_source keeps its own reference until the
  // source changes.
  cairo_pattern_destroy(p);
}

// A soft shadow under a rounded rectangle: rings of falling alpha, cheap and free of blur passes.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread, double alpha) {
  if (spread <= 0) return;
  // One ring per roughly two-thirds of a point of spread, at least two: spread 4 gives ceil(6) = 6
  // rings.
  const int steps = std::max(2, static_cast<int>(std::ceil(spread * 1.5)));
  // Rings go from the largest to the smallest, each at alpha / steps, so overlapping fills stack
  // and the shadow is darkest under the shape's centre and fades at its rim.
  for (int i = steps; i >= 1; --i) {
    double grow = spread * i / steps;
    // The ring grows evenly left and right but only 0.2 of its growth upward, and the whole shadow
    // is pushed down by half the spread, so it falls below the shape as if lit from above.
    roundedRect(cr, x - grow * 0.5, y - grow * 0.2 + spread * 0.5, w + grow, h + grow, r + grow);
    cairo_set_source_rgba(cr, 0.1, 0.15, 0.25, alpha / steps);
    cairo_fill(cr);
  }
}

// Standard UTF-8 encoding of one code point into one to four bytes: U+00E9 is below 0x800 and
// becomes the two bytes 0xC3 0xA9.
std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Returns a new layout that the caller must release with g_object_unref.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const char* family, double size, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // The absolute size is in user-space units (points here, because draw scales the context), so
  // text scales with the picture just as shapes do.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// Text or a glyph centred on (cx, cy) by its ink, shrunk until it fits maxW × maxH.
// Returns the width it took.
double drawCentred(cairo_t* cr, const std::string& text, const char* family, double size, bool bold, const Colour& colour,
                   double cx, double cy, double maxW, double maxH) {
  // Empty text is common here, for example glyphText of an unknown icon name, and then nothing is
  // drawn and the width is 0.
  if (text.empty() || size <= 0) return 0;
  PangoLayout* layout = nullptr;
  PangoRectangle ink{}, logical{};
  // Each pass lays the text out again at 92% of the previous size until its ink fits. An ink of
  // 120 in a maxW of 100 shrinks to about 110, 102 and then 93.5, which fits on the third pass.
  // The 4-point floor ends the loop even when nothing fits.
  for (;;) {
    layout = makeLayout(cr, text, family, size, bold);
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    if ((ink.width <= maxW && ink.height <= maxH) || size <= 4) break;
    size *= 0.92;
    g_object_unref(layout);
  }
  setColour(cr, colour);
  // Centring uses the ink box rather than the logical box, so glyph bearings and line spacing do
  // not push the visible shape off (cx, cy).
  cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return ink.width;
}

// Ink width at a fixed size with no shrinking; drawContent and drawLogo use it to plan space
// before calling drawCentred.
double measureInk(cairo_t* cr, const std::string& text, const char* family, double size, bool bold) {
  PangoLayout* layout = makeLayout(cr, text, family, size, bold);
  PangoRectangle ink{}, logical{};
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return ink.width;
}

std::string glyphText(const std::string& icon) {
  // An unknown icon name gives an empty string, which drawCentred then skips.
  auto cp = ArtManifest::glyphNamed(icon);
  return cp ? utf8(*cp) : std::string();
}

void drawGlyph(cairo_t* cr, const std::string& icon, double size, const Colour& colour, double cx, double cy, double maxW,
               double maxH) {
  drawCentred(cr, glyphText(icon), kIconFamily, size, false, colour, cx, cy, maxW, maxH);
}

void drawEmoji(cairo_t* cr, const std::string& emoji, double size, double cx, double cy, double maxW, double maxH) {
  // The colour is only a placeholder: colour emoji glyphs bring their own colours.
  drawCentred(cr, emoji, kEmojiFamily, size, false, Colour{0, 0, 0, 1}, cx, cy, maxW, maxH);
}

// A deterministic sequence from the picture's name, so each picture is drawn the same every build.
struct Dice {
  std::uint32_t state;
  // The seed is a 32-bit FNV-1a hash of the name, so equal names give equal sequences and a
  // different name gives a different layout.
  explicit Dice(const std::string& seed) : state(2166136261u) {
    for (unsigned char c : seed) state = (state ^ c) * 16777619u;
    // A zero state would make xorshift return zero forever, so it is moved to 1.
    if (state == 0) state = 1;
  }
  // xorshift32 step with shifts 13, 17 and 5. The result falls in [0, 1) in steps of 0.0001.
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state % 10000) / 10000.0;
  }
};

void cloud(cairo_t* cr, double x, double y, double s, const Colour& c) {
  // One path, one fill: a see-through cloud has no darker seams where its puffs overlap.
  cairo_new_path(cr);
  // Each puff is its own sub-path, because otherwise cairo_arc would join it to the previous puff
  // with a straight line.
  cairo_arc(cr, x, y, s * 0.32, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + s * 0.35, y - s * 0.14, s * 0.4, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + s * 0.75, y, s * 0.3, 0, 2 * M_PI);
  roundedRect(cr, x - s * 0.1, y - s * 0.05, s * 0.95, s * 0.35, s * 0.17);
  // The winding rule makes every overlapping area count as inside only once, so the single fill
  // paints it once.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  setColour(cr, c);
  cairo_fill(cr);
}

void sun(cairo_t* cr, double cx, double cy, double r) {
  const Colour s = named("sun");
  // The glow fades from alpha 0.45 at 0.6 r to nothing at 1.9 r, and the solid disc drawn after it
  // covers the inner part.
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r * 1.9);
  cairo_pattern_add_color_stop_rgba(glow, 0, s.r, s.g, s.b, 0.45);
  cairo_pattern_add_color_stop_rgba(glow, 1, s.r, s.g, s.b, 0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, cx, cy, r * 1.9, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  setColour(cr, lighten(s, 0.15));
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
}

// top and lift are fractions of H. The left end sits 0.04 H lower than the right end, and a
// positive lift raises the first control point and lowers the second, giving a rise then a dip.
// The shape is closed along the bottom edge so everything below the curve is filled.
void hill(cairo_t* cr, double W, double H, double top, double lift, const Colour& c) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, H * (top + 0.04));
  cairo_curve_to(cr, W * 0.3, H * (top - lift), W * 0.6, H * (top + lift), W, H * top);
  cairo_line_to(cr, W, H);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  setColour(cr, c);
  cairo_fill(cr);
}

// --- kinds --------------------------------------------------------------------------------------

void drawBackground(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const Colour tint = s.colour.value_or(named("sky"));
  // Every background draws from a Dice seeded by the picture's name even when the style never
  // calls next, so the same name always places its clouds the same way.
  Dice dice(s.name);
  if (s.style == "paper") {
    verticalGradient(cr, 0, H, lighten(named("sand"), 0.45), named("paper"));
    cairo_paint(cr);
    setColour(cr, withAlpha(tint, 0.10));
    cairo_set_line_width(cr, 1);
    // Faint ruled lines every 29 points from y = 60. The half-point offset centres a 1-point line
    // on a pixel row at scale 1, and all lines go out in one stroke.
    for (double y = 60; y < H; y += 29) {
      cairo_move_to(cr, 0, y + 0.5);
      cairo_line_to(cr, W, y + 0.5);
    }
    cairo_stroke(cr);
    return;
  }
  verticalGradient(cr, 0, H, lighten(tint, 0.5), lighten(tint, 0.9));
  cairo_paint(cr);
  if (s.style == "plain") return;
  if (s.style == "dots") {
    // Spacing that divides the picture, so the pattern tiles where a screen repeats it.
    const double dx = W / std::max(1.0, std::round(W / 25)), dy = H / std::max(1.0, std::round(H / 24));
    int row = 0;
    for (double y = dy / 2; y < H; y += dy, ++row)
      for (double x = (row % 2 ? dx : dx / 2); x < W + dx; x += dx * 2) {
        setColour(cr, Colour{1, 1, 1, 0.35});
        cairo_arc(cr, x, y, 3.2, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    return;
  }
  const bool hills = s.style == "hills";
  if (hills) sun(cr, W * 0.84, H * 0.1, std::min(W, H) * 0.07);
  const int clouds = hills ? 3 : 4;
  for (int i = 0; i < clouds; ++i) {
    // Three draws per cloud, in this order: size, x and then y. Changing the order or count of
    // next calls moves the clouds on every background.
    double size = 46 + dice.next() * 40;
    // Each cloud gets its own slot of W / clouds and is jittered within the slot. With W = 360,
    // four clouds, i = 0 and a draw of 0.5, x = (0.15 + 0.25) × 90 − 0.3 × size = 36 − 0.3 × size.
    double x = (i + 0.15 + dice.next() * 0.5) * W / clouds - size * 0.3;
    // High in the sky, clear of the lists and forms screens put lower down.
    double y = H * (0.05 + dice.next() * (hills ? 0.16 : 0.22));
    cloud(cr, x, y, size, Colour{1, 1, 1, 0.72});
  }
  if (hills) {
    const Colour grass = named("grass");
    hill(cr, W, H, 0.84, 0.05, lighten(grass, 0.55));
    hill(cr, W, H, 0.9, -0.04, lighten(grass, 0.3));
  } else {
    // A gentle swell at the foot of the screen.
    hill(cr, W, H, 0.93, 0.025, withAlpha(Colour{1, 1, 1, 1}, 0.45));
  }
}

void drawBar(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const Colour tint = s.colour.value_or(named("sky"));
  verticalGradient(cr, 0, H, lighten(tint, 0.12), darken(tint, 0.04));
  cairo_paint(cr);
  // A few soft bubbles at the right end, behind the bar's buttons and title.
  const double b[][3] = {{0.86, 0.2, 0.55}, {0.95, 0.85, 0.4}, {0.7, 1.0, 0.3}};
  for (auto& c : b) {
    setColour(cr, Colour{1, 1, 1, 0.10});
    cairo_arc(cr, W * c[0], H * c[1], H * c[2], 0, 2 * M_PI);
    cairo_fill(cr);
  }
  setColour(cr, withAlpha(darken(tint, 0.25), 0.5));
  // A 1-point darker rule along the bottom edge separates the bar from the content below it.
  cairo_rectangle(cr, 0, H - 1, W, 1);
  cairo_fill(cr);
}

void drawLandscape(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Clipping to the rounded frame means the sky, sun, cloud and hills need no care at the edges.
  // The save and restore undo both the clip and the translate.
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, r);
  cairo_clip(cr);
  // The sky gradient is set before the translate, so it uses absolute y values; the shapes after
  // the translate use coordinates relative to the frame's corner.
  verticalGradient(cr, y, y + h, lighten(named("sky"), 0.35), lighten(named("sky"), 0.8));
  cairo_paint(cr);
  cairo_translate(cr, x, y);
  sun(cr, w * 0.78, h * 0.25, std::min(w, h) * 0.1);
  cloud(cr, w * 0.18, h * 0.3, std::min(w, h) * 0.32, Colour{1, 1, 1, 0.85});
  hill(cr, w, h, 0.72, 0.08, lighten(named("grass"), 0.35));
  hill(cr, w, h, 0.82, -0.06, named("grass"));
  cairo_restore(cr);
}

void drawPanel(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const bool glass = s.style == "glass";
  // The default tint depends on the style: translucent night for glass, white for card, paper for
  // frame and cream otherwise.
  Colour tint = s.colour.value_or(glass ? withAlpha(named("night"), 0.55)
                                        : s.style == "card" ? named("white")
                                        : s.style == "frame" ? named("paper") : named("cream"));
  const double small = std::min(W, H);
  // The margin leaves room for the shadow: 4% of the shorter side, clamped to 1 to 4 points. Glass
  // has neither margin nor shadow.
  const double m = glass ? 0 : std::clamp(small * 0.04, 1.0, 4.0);
  const double r = std::clamp(small * 0.14, 4.0, 16.0);
  // Starting at 0.6 m from the top leaves more room below the panel than above it, for the shadow
  // that falls downward.
  double x = m, y = m * 0.6, w = W - 2 * m, h = H - 2 * m;
  if (s.style == "handle") {
    // A pull tab: round at the top, flat where it meets its drawer, with grip lines.
    h = H - m;
    softShadow(cr, x, y, w, h, r, m, 0.14);
    segmentRect(cr, x, y, w, h + r, r, true, true);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_clip(cr);
    verticalGradient(cr, y, y + h, lighten(tint, 0.3), tint);
    cairo_fill(cr);
    cairo_restore(cr);
    setColour(cr, withAlpha(named("slate"), 0.45));
    // Three grip bars, 28 points wide and 5 points apart, centred on the picture.
    for (int i = -1; i <= 1; ++i) {
      roundedRect(cr, W / 2 - 14, H * 0.5 + i * 5 - 1, 28, 2.2, 1.1);
      cairo_fill(cr);
    }
    return;
  }
  if (s.style == "notch") {
    // The notch is a small upward triangle at the top centre, at most 10 points high. The panel
    // body moves down to make room for it, and this branch then falls through to the common body
    // fill below.
    const double n = std::min(10.0, h * 0.12);
    y += n;
    h -= n;
    softShadow(cr, x, y, w, h, r, m, 0.14);
    setColour(cr, tint);
    cairo_move_to(cr, W * 0.5 - n, y + 1);
    cairo_line_to(cr, W * 0.5, y - n + 1);
    // The triangle's base sits 1 point inside the body so no gap shows where the two fills meet.
    cairo_line_to(cr, W * 0.5 + n, y + 1);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (s.style == "ribbon") {
    // A name plate with notched ends.
    const double n = h * 0.35;
    softShadow(cr, x + n, y, w - 2 * n, h, 3, m, 0.12);
    setColour(cr, darken(tint, 0.12));
    for (int side = 0; side < 2; ++side) {
      // ex is the outer end of the tail and dir points inward, so the same five points mirror for
      // the right tail.
      double ex = side == 0 ? x : x + w, dir = side == 0 ? 1 : -1;
      cairo_move_to(cr, ex, y + h * 0.2);
      cairo_line_to(cr, ex + dir * n * 1.6, y + h * 0.2);
      cairo_line_to(cr, ex + dir * n * 1.6, y + h);
      cairo_line_to(cr, ex, y + h);
      cairo_line_to(cr, ex + dir * n * 0.7, y + h * 0.6);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    roundedRect(cr, x + n, y, w - 2 * n, h * 0.85, 4);
    verticalGradient(cr, y, y + h, lighten(tint, 0.2), tint);
    cairo_fill(cr);
    return;
  } else {
    // Glass passes alpha 0, so its rings are drawn but add no visible shade.
    softShadow(cr, x, y, w, h, r, m, glass ? 0 : 0.14);
  }
  if (s.style == "picture") {
    drawLandscape(cr, x, y, w, h, r);
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    setColour(cr, Colour{1, 1, 1, 0.9});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return;
  }
  roundedRect(cr, x, y, w, h, r);
  // Glass is one flat translucent fill; every other style shades from a lighter top down to the
  // tint, with header using a smaller lift.
  if (glass) setColour(cr, tint);
  else verticalGradient(cr, y, y + h, lighten(tint, s.style == "header" ? 0.18 : 0.35), tint);
  // The path is preserved for the edge stroke that follows.
  cairo_fill_preserve(cr);
  if (!glass) {
    const bool frame = s.style == "frame";
    // A translucent tint (alpha below 0.5) gets a slate edge, since a darkened copy of it would
    // barely show; frame always uses a gold-like sun edge that is also wider.
    const Colour edge = frame ? named("sun") : tint.a < 0.5 ? named("slate") : darken(tint, 0.14);
    setColour(cr, withAlpha(edge, frame ? 0.9 : 0.65));
    cairo_set_line_width(cr, frame ? 2 : 1);
    cairo_stroke(cr);
    // A light inner edge at the top, as if lit from above.
    roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1.5));
    setColour(cr, Colour{1, 1, 1, s.style == "header" ? 0.25 : 0.55});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else {
    // Glass has no stroke to use up the preserved path, so the path is cleared here to keep it
    // from joining the glyph drawn next.
    cairo_new_path(cr);
  }
  if (!s.icon.empty()) {
    // A light, mostly opaque tint gets a muted slate glyph, and anything darker or translucent
    // gets white: a white tint (luminance 1.0) takes slate.
    const Colour ink = luminance(tint) > 0.72 && tint.a > 0.5 ? withAlpha(named("slate"), 0.55) : Colour{1, 1, 1, 0.85};
    drawGlyph(cr, s.icon, std::min(w, h) * 0.42, ink, x + w / 2, y + h / 2, w * 0.6, h * 0.6);
  }
}

void drawField(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const bool withIcon = !s.icon.empty();
  // With an icon the field becomes a full pill, because the radius is half the height; otherwise
  // the corners round by at most 10 points.
  const double r = withIcon ? H / 2 : std::min(10.0, H / 2);
  roundedRect(cr, 0.75, 0.75, W - 1.5, H - 1.5, r);
  setColour(cr, Colour{1, 1, 1, 0.96});
  cairo_fill_preserve(cr);
  setColour(cr, lighten(s.colour.value_or(named("sky")), 0.4));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // A faint inner shadow along the top, as a field sits into the page.
  cairo_save(cr);
  roundedRect(cr, 0.75, 0.75, W - 1.5, H - 1.5, r);
  cairo_clip(cr);
  // A 5-point fade from a faint blue-grey to clear, painted inside the clip so it follows the
  // rounded top.
  verticalGradient(cr, 0, 5, Colour{0.2, 0.3, 0.4, 0.08}, Colour{0.2, 0.3, 0.4, 0});
  cairo_paint(cr);
  cairo_restore(cr);
  // The icon sits in a fixed 22-point slot centred 17 points from the left, for a search or
  // similar field.
  if (withIcon) drawGlyph(cr, s.icon, H * 0.46, s.colour.value_or(named("sky")), 17, H / 2, 22, H * 0.6);
}

// What a button or tab carries: an icon, an emoji and a text, side by side, centred in the box.
void drawContent(cairo_t* cr, const ArtSpec& s, const Colour& ink, double x, double y, double w, double h) {
  // Either an icon name or an emoji counts as the icon, and the emoji wins when both are set.
  const bool hasIcon = !s.icon.empty() || !s.emoji.empty();
  const bool hasText = !s.text.empty();
  if (!hasIcon && !hasText) return;
  const double iconSize = std::min(h * 0.56, 24.0);
  double textSize = std::clamp(h * 0.4, 9.0, 18.0);
  const double gap = hasIcon && hasText ? std::max(3.0, h * 0.1) : 0;
  double textW = hasText ? measureInk(cr, s.text, kTextFamily, textSize, true) : 0;
  const double iconW = hasIcon ? iconSize : 0;
  // Half a height is kept free in total, a quarter at each end, for the button's rounded sides.
  const double room = w - h * 0.5;
  // Text that does not fit is scaled down in proportion, to no less than half. With w = 120 and h
  // = 40: room is 100, the icon is 22.4, the gap 4 and the text size 16; a text ink of 90 gives
  // 116.4, so the size becomes 16 × 73.6 / 90 ≈ 13.1. drawCentred can still shrink it further.
  if (iconW + gap + textW > room && textW > 0) {
    textSize *= std::max(0.5, (room - iconW - gap) / textW);
    textW = measureInk(cr, s.text, kTextFamily, textSize, true);
  }
  // "lead": the screen lays its own label on the right; the icon keeps to the left end.
  double left = s.style == "lead" ? x + std::max(4.0, (std::min(h, 40.0) - iconW) / 2) : x + (w - (iconW + gap + textW)) / 2;
  const double cy = y + h / 2;
  if (hasIcon) {
    if (!s.emoji.empty()) drawEmoji(cr, s.emoji, iconSize, left + iconW / 2, cy, iconW, h * 0.8);
    else drawGlyph(cr, s.icon, iconSize, ink, left + iconW / 2, cy, iconW, h * 0.7);
  }
  if (hasText) drawCentred(cr, s.text, kTextFamily, textSize, true, ink, left + iconW + gap + textW / 2, cy, room, h * 0.8);
}

void drawChoiceCard(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const Colour tint = s.colour.value_or(named("sky"));
  // The card is drawn twice: a darker copy 3 points lower forms the edge below it, then the white
  // face goes on top.
  const double m = 4, r = 18;
  const double x = m, y = m * 0.5, w = W - 2 * m, h = H - 2 * m - 3;
  softShadow(cr, x, y, w, h, r, m, 0.18);
  roundedRect(cr, x, y + 3, w, h, r);
  setColour(cr, darken(tint, 0.15));
  cairo_fill(cr);
  roundedRect(cr, x, y, w, h, r);
  setColour(cr, named("white"));
  cairo_fill(cr);
  // The coloured upper part holds the figure; the name sits on white below it.
  const double split = h * 0.7;
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, r);
  // The coloured top and its highlight bubble are clipped to the card, so they follow its rounded
  // corners.
  cairo_clip(cr);
  verticalGradient(cr, y, y + split, lighten(tint, 0.55), lighten(tint, 0.2));
  cairo_rectangle(cr, x, y, w, split);
  cairo_fill(cr);
  setColour(cr, Colour{1, 1, 1, 0.35});
  cairo_arc(cr, x + w * 0.85, y + split * 0.12, w * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
  // The disc that holds the figure is 72% of the width or 78% of the coloured part's height,
  // whichever is smaller.
  const double d = std::min(w * 0.72, split * 0.78);
  setColour(cr, Colour{1, 1, 1, 0.85});
  cairo_arc(cr, W / 2, y + split / 2, d / 2, 0, 2 * M_PI);
  cairo_fill(cr);
  if (!s.emoji.empty()) drawEmoji(cr, s.emoji, d * 0.72, W / 2, y + split / 2, d * 0.78, d * 0.78);
  else if (!s.icon.empty()) drawGlyph(cr, s.icon, d * 0.55, tint, W / 2, y + split / 2, d * 0.7, d * 0.7);
  if (!s.text.empty())
    drawCentred(cr, s.text, kTextFamily, std::min(24.0, (h - split) * 0.5), true, darken(tint, 0.2), W / 2,
                y + split + (h - split) / 2, w - 16, (h - split) * 0.8);
}

void drawButton(cairo_t* cr, const ArtSpec& s, double W, double H) {
  if (s.style == "card") {
    drawChoiceCard(cr, s, W, H);
    return;
  }
  Colour base = s.colour.value_or(named("orange"));
  // Only one state changes the colour, in this order of priority: disabled (blended toward cloud
  // grey), pressed, then selected.
  if (s.disabled) base = mix(base, named("cloud"), 0.65);
  else if (s.pressed) base = darken(base, 0.12);
  else if (s.selected) base = darken(base, 0.06);
  // Without a style, a box that is square within 2 points and no more than 64 wide becomes a
  // circle: 44 × 44 and 44 × 46 both do, 80 × 80 does not.
  const bool circle = s.style == "circle" || (s.style.empty() && std::abs(W - H) <= 2 && W <= 64);
  // The lip is the darker slab under the face that gives depth: 8% of the height, clamped to 1.5
  // to 4 points (H = 44 gives 3.52).
  const double lipFull = std::clamp(H * 0.08, 1.5, 4.0);
  const double lip = s.pressed || s.disabled ? 0 : lipFull;
  const double top = s.pressed ? lipFull * 0.6 : 0.5;
  // The face height always leaves room for the full lip. A pressed button drops its face by 0.6 of
  // the lip and shows no lip, so it looks pushed in without changing size.
  const double x = 0.5, w = W - 1, h = H - 1 - lipFull;
  // Buttons taller than 60 points get 14-point corners, and shorter ones become pills with the
  // radius at half the face height.
  double r = H > 60 ? 14 : h / 2;
  if (s.style == "round") r = std::min(10.0, h / 2);
  // The shape is rebuilt at each use because every fill, clip and stroke below uses up the current
  // path.
  auto shape = [&](double yy) {
    if (circle) {
      const double d = std::min(w, h);
      cairo_new_path(cr);
      cairo_arc(cr, W / 2, yy + h / 2, d / 2, 0, 2 * M_PI);
    } else if (s.style == "left" || s.style == "right" || s.style == "mid") {
      segmentRect(cr, x, yy, w, h, std::min(10.0, h / 2), s.style == "left", s.style == "right");
    } else {
      roundedRect(cr, x, yy, w, h, r);
    }
  };
  if (lip > 0) {
    shape(top + lip);
    setColour(cr, darken(base, 0.22));
    cairo_fill(cr);
  }
  shape(top);
  verticalGradient(cr, top, top + h, lighten(base, 0.18), base);
  cairo_fill(cr);
  // Gloss on the upper half.
  cairo_save(cr);
  shape(top);
  cairo_clip(cr);
  // The gloss is an inset pill over the upper 42% of the face; the clip keeps it inside circles
  // and segments.
  roundedRect(cr, x + h * 0.12, top + h * 0.06, w - h * 0.24, h * 0.42, h * 0.2);
  setColour(cr, Colour{1, 1, 1, s.disabled ? 0.12 : 0.2});
  cairo_fill(cr);
  cairo_restore(cr);
  if (s.selected) {
    shape(top);
    setColour(cr, Colour{1, 1, 1, 0.85});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // Dark ink on light faces and white on the rest, dimmed to 70% when disabled.
  const Colour ink = luminance(base) > 0.72 ? named("ink") : named("white");
  drawContent(cr, s, withAlpha(ink, s.disabled ? 0.7 : 1), x, top, w, h);
}

void drawIcon(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const double d = std::min(W, H), cx = W / 2, cy = H / 2;
  // Light icons default to white for use on coloured bars, and all others to slate.
  Colour tint = s.colour.value_or(named(s.style == "light" ? "white" : "slate"));
  if (s.off || s.disabled) tint = mix(tint, named("cloud"), 0.6);
  const std::string glyph = glyphText(s.icon);
  // The content has a fixed priority: emoji, then text, then the glyph. Text gets a smaller size
  // and a tighter box so letters read as clearly as a glyph of the same box.
  auto content = [&](const Colour& ink, double size) {
    if (!s.emoji.empty()) drawEmoji(cr, s.emoji, size, cx, cy, d * 0.8, d * 0.8);
    else if (!s.text.empty()) drawCentred(cr, s.text, kTextFamily, size * 0.95, true, ink, cx, cy, d * 0.66, d * 0.66);
    else drawCentred(cr, glyph, kIconFamily, size, false, ink, cx, cy, d * 0.72, d * 0.72);
  };
  if (s.style == "disc" || s.style == "glass" || s.style == "soft") {
    const double rad = d / 2 - 0.5;
    if (s.style == "glass") setColour(cr, withAlpha(named("night"), 0.45));
    else if (s.style == "soft") setColour(cr, lighten(tint, 0.72));
    else verticalGradient(cr, cy - rad, cy + rad, lighten(tint, 0.15), darken(tint, 0.05));
    cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
    cairo_fill(cr);
    if (s.style == "soft" && glyph.empty() && s.text.empty() && s.emoji.empty()) {
      // A neutral mark: nothing in the name says what the picture shows.
      setColour(cr, withAlpha(tint, 0.7));
      cairo_arc(cr, cx, cy, d * 0.16, 0, 2 * M_PI);
      cairo_fill(cr);
      return;
    }
    // On soft discs the content uses the tint itself. A very light disc (luminance above 0.75)
    // gets dark ink, and every other disc gets white.
    content(s.style == "soft" ? tint : luminance(tint) > 0.75 && s.style == "disc" ? named("ink") : named("white"), d * 0.52);
    return;
  }
  if (s.style == "ring" || s.style == "stamp") {
    const double lw = std::max(1.5, d * 0.06);
    cairo_save(cr);
    if (s.style == "stamp") {
      // The stamp is turned 0.2 radians counter-clockwise about its centre. The turn is only
      // undone by the restore after the content, so the outer ring and the content are turned too.
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, -0.2);
      cairo_translate(cr, -cx, -cy);
      setColour(cr, withAlpha(tint, 0.12));
      cairo_arc(cr, cx, cy, d / 2 - lw, 0, 2 * M_PI);
      cairo_fill(cr);
      setColour(cr, tint);
      cairo_set_line_width(cr, lw * 0.6);
      // A thinner inner ring at 2.4 line widths in gives the double border of a stamp.
      cairo_arc(cr, cx, cy, d / 2 - lw * 2.4, 0, 2 * M_PI);
      cairo_stroke(cr);
    }
    setColour(cr, tint);
    cairo_set_line_width(cr, lw);
    cairo_arc(cr, cx, cy, d / 2 - lw / 2 - 0.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    content(tint, d * (s.style == "stamp" ? 0.46 : 0.5));
    cairo_restore(cr);
    return;
  }
  // A caret fills its box as a solid triangle: the font's glyph at a few points high reads as a dot.
  if ((s.icon == "caret-down" || s.icon == "caret-up") && s.emoji.empty() && s.text.empty()) {
    const bool down = s.icon == "caret-down";
    auto triangle = [&](double dy) {
      // The triangle is 80% of the width, and its height is 80% of H or 60% of its width,
      // whichever is less. For a 10 × 10 box that is 8 wide and 4.8 high, starting 2.6 down.
      const double w = W * 0.8, h = std::min(H * 0.8, w * 0.6);
      const double top = (H - h) / 2 + dy, bottom = top + h;
      cairo_move_to(cr, (W - w) / 2, down ? top : bottom);
      cairo_line_to(cr, (W + w) / 2, down ? top : bottom);
      cairo_line_to(cr, W / 2, down ? bottom : top);
      cairo_close_path(cr);
      cairo_fill(cr);
    };
    if (s.style == "light") {
      setColour(cr, Colour{0, 0.1, 0.2, 0.25});
      // Light carets get a faint copy shifted down by 6% of the box, at least half a point, as a
      // drop shadow.
      triangle(std::max(0.5, d * 0.06));
    }
    setColour(cr, tint);
    triangle(0);
    return;
  }
  if (s.style == "light") {
    // White on a coloured bar: a faint shadow keeps it readable on light pictures too.
    cairo_save(cr);
    // The shadow copy shifts down by 3% of the box, at least half a point.
    cairo_translate(cr, 0, std::max(0.5, d * 0.03));
    content(Colour{0, 0.1, 0.2, 0.18}, d * 0.8);
    cairo_restore(cr);
  }
  content(tint, d * 0.8);
}

void drawSpeaker(cairo_t* cr, const Colour& c, double W, double H, int waves) {
  const double d = std::min(W, H), x = (W - d) / 2, y = (H - d) / 2;
  setColour(cr, c);
  cairo_move_to(cr, x + d * 0.12, y + d * 0.38);
  cairo_line_to(cr, x + d * 0.28, y + d * 0.38);
  cairo_line_to(cr, x + d * 0.5, y + d * 0.18);
  cairo_line_to(cr, x + d * 0.5, y + d * 0.82);
  cairo_line_to(cr, x + d * 0.28, y + d * 0.62);
  cairo_line_to(cr, x + d * 0.12, y + d * 0.62);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Wave arcs are stroked with round caps at 8% of the box, at least 1.2 points.
  cairo_set_line_width(cr, std::max(1.2, d * 0.08));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Wave i has a radius of d × (0.1 + 0.13 i) and spans 90 degrees facing right; wave 3 reaches
  // 0.49 d. Each wave starts a new path so the arcs are not joined by lines.
  for (int i = 1; i <= waves; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, x + d * 0.5, y + d * 0.5, d * (0.1 + 0.13 * i), -M_PI / 4, M_PI / 4);
    cairo_stroke(cr);
  }
}

void drawFigure(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const double d = std::min(W, H), cx = W / 2, cy = H / 2;
  if (s.style == "avatar") {
    const Colour tint = s.colour.value_or(named("sky"));
    cairo_save(cr);
    // The whole avatar is clipped to a circle, so the shoulders (an ellipse centred low at 0.42 d)
    // are cut off at the bottom edge.
    cairo_arc(cr, cx, cy, d / 2, 0, 2 * M_PI);
    cairo_clip(cr);
    verticalGradient(cr, cy - d / 2, cy + d / 2, lighten(tint, 0.6), lighten(tint, 0.3));
    cairo_paint(cr);
    setColour(cr, Colour{1, 1, 1, 0.95});
    cairo_arc(cr, cx, cy - d * 0.08, d * 0.19, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_save(cr);
    // The nested save limits the scale to building the ellipse path; cairo stores the path in
    // device space, so the fill after the restore keeps the oval shape.
    cairo_translate(cr, cx, cy + d * 0.42);
    cairo_scale(cr, d * 0.34, d * 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    setColour(cr, Colour{1, 1, 1, 0.9});
    cairo_set_line_width(cr, std::max(1.0, d * 0.04));
    cairo_arc(cr, cx, cy, d / 2 - d * 0.02, 0, 2 * M_PI);
    cairo_stroke(cr);
    return;
  }
  if (s.style == "coin") {
    const Colour gold = s.colour.value_or(named("sun"));
    const double rad = d / 2 - 0.5;
    setColour(cr, darken(named("orange"), 0.05));
    // A darker disc 3% lower shows the coin's thickness, and the face is drawn 2% higher on top of
    // it.
    cairo_arc(cr, cx, cy + d * 0.03, rad, 0, 2 * M_PI);
    cairo_fill(cr);
    verticalGradient(cr, cy - rad, cy + rad, lighten(gold, 0.3), gold);
    cairo_arc(cr, cx, cy - d * 0.02, rad * 0.94, 0, 2 * M_PI);
    cairo_fill(cr);
    setColour(cr, withAlpha(named("orange"), 0.8));
    cairo_set_line_width(cr, std::max(0.8, d * 0.05));
    cairo_arc(cr, cx, cy - d * 0.02, rad * 0.7, 0, 2 * M_PI);
    cairo_stroke(cr);
    drawGlyph(cr, "star", d * 0.5, darken(named("orange"), 0.05), cx, cy - d * 0.02, d * 0.46, d * 0.46);
    return;
  }
  if (s.style == "speaker") {
    // Frame n shows n − 1 waves, so frame 1 is silent and frame 4 shows three. An unanimated
    // speaker always shows three.
    drawSpeaker(cr, s.colour.value_or(named("sky")), W, H, s.frame > 0 ? s.frame - 1 : 3);
    return;
  }
  if (s.style == "lever") {
    // A slot-machine lever; frames 1 to 5 pull the knob down towards its base.
    const double t = s.frame > 0 ? std::clamp((s.frame - 1) / 4.0, 0.0, 1.0) : 0;
    const Colour metal = named("slate");
    const double baseY = H * 0.78, baseH = H * 0.16;
    roundedRect(cr, W * 0.18, baseY, W * 0.64, baseH, 5);
    verticalGradient(cr, baseY, baseY + baseH, lighten(metal, 0.4), metal);
    cairo_fill(cr);
    const double knobR = std::min(W * 0.3, H * 0.12);
    // The knob moves from just below the top (knobR + 1) down to baseY − 2 knobR, which leaves one
    // radius of rod above the base. With H = 100 and W = 40: knobR = 12 and knobY goes from 13 to
    // 54.
    const double knobY = knobR + 1 + t * (baseY - 3 * knobR - 1);
    setColour(cr, lighten(metal, 0.25));
    cairo_set_line_width(cr, std::max(2.0, W * 0.12));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, baseY + 1);
    cairo_line_to(cr, cx, knobY);
    cairo_stroke(cr);
    const Colour red = named("coral");
    // The light spot sits up and to the left of the ball's centre, fading from white through the
    // coral colour to a darker rim.
    cairo_pattern_t* ball = cairo_pattern_create_radial(cx - knobR * 0.35, knobY - knobR * 0.35, knobR * 0.1, cx, knobY, knobR);
    cairo_pattern_add_color_stop_rgba(ball, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(ball, 0.35, red.r, red.g, red.b, 1);
    cairo_pattern_add_color_stop_rgba(ball, 1, red.r * 0.75, red.g * 0.7, red.b * 0.7, 1);
    cairo_set_source(cr, ball);
    cairo_arc(cr, cx, knobY, knobR, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(ball);
    return;
  }
  if (s.style == "scanframe") {
    const Colour c = s.colour.value_or(named("grass"));
    // The inset of half a line width keeps the thin outline inside the picture.
    const double len = d * 0.18, lw = std::max(2.0, d * 0.015), in = lw / 2;
    roundedRect(cr, in, in, W - 2 * in, H - 2 * in, 8);
    setColour(cr, Colour{1, 1, 1, 0.35});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    setColour(cr, c);
    cairo_set_line_width(cr, lw * 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each row is one corner: its x and y, then the x and y direction toward the inside. Each
    // bracket is stroked from the vertical arm's end to the corner and out along the horizontal
    // arm.
    const double cs[4][4] = {{in, in, 1, 1}, {W - in, in, -1, 1}, {in, H - in, 1, -1}, {W - in, H - in, -1, -1}};
    for (auto& k : cs) {
      cairo_move_to(cr, k[0], k[1] + k[3] * len);
      cairo_line_to(cr, k[0], k[1]);
      cairo_line_to(cr, k[0] + k[2] * len, k[1]);
      cairo_stroke(cr);
    }
    return;
  }
  if (s.style == "hanger") {
    // A little sign hanging from two strings.
    const Colour wood = s.colour.value_or(named("sand"));
    setColour(cr, named("slate"));
    cairo_set_line_width(cr, 1.2);
    // Two strings run from a nail at the top centre down to 20% and 80% of the width, where the
    // board begins at 28% of the height.
    cairo_move_to(cr, W * 0.5, 1);
    cairo_line_to(cr, W * 0.2, H * 0.3);
    cairo_move_to(cr, W * 0.5, 1);
    cairo_line_to(cr, W * 0.8, H * 0.3);
    cairo_stroke(cr);
    cairo_arc(cr, W * 0.5, 2, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    roundedRect(cr, 1, H * 0.28, W - 2, H * 0.72 - 1, 8);
    verticalGradient(cr, H * 0.28, H, lighten(wood, 0.3), darken(wood, 0.04));
    cairo_fill_preserve(cr);
    setColour(cr, darken(wood, 0.22));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return;
  }
  if (s.style == "chain") {
    // Two links joining the boxes above and below.
    const Colour c = s.colour.value_or(named("slate"));
    const double lw = std::max(2.0, W * 0.22), lh = H * 0.5;
    setColour(cr, lighten(c, 0.2));
    cairo_set_line_width(cr, lw);
    roundedRect(cr, lw / 2 + 0.5, lw / 2, W - lw - 1, lh, (W - lw) / 2);
    cairo_stroke(cr);
    setColour(cr, c);
    roundedRect(cr, lw / 2 + 0.5, H - lh - lw / 2, W - lw - 1, lh, (W - lw) / 2);
    cairo_stroke(cr);
    return;
  }
  if (s.style == "edge") {
    // A slim tab against the screen's edge (the side the icon points to), so that what the
    // picture is laid over stays readable: a chevron on a translucent half-pill.
    const bool left = s.icon.find("left") != std::string::npos;
    const double tw = std::clamp(W * 0.22, 6.0, 12.0), th = H * 0.8, ty = (H - th) / 2;
    const double x0 = left ? 0 : W - tw;
    // The half-pill is built from arcs centred on the picture's edge, so only the inner half of
    // each corner arc falls inside the picture.
    cairo_new_path(cr);
    if (left) {
      cairo_move_to(cr, 0, ty);
      cairo_arc(cr, 0, ty + tw, tw, -M_PI / 2, 0);
      cairo_arc(cr, 0, ty + th - tw, tw, 0, M_PI / 2);
    } else {
      cairo_move_to(cr, W, ty);
      cairo_arc_negative(cr, W, ty + tw, tw, -M_PI / 2, M_PI);
      cairo_arc_negative(cr, W, ty + th - tw, tw, M_PI, M_PI / 2);
    }
    cairo_close_path(cr);
    setColour(cr, withAlpha(s.colour.value_or(named("night")), 0.4));
    cairo_fill(cr);
    const double cxm = x0 + tw / 2, half = th * 0.16, dx = tw * 0.22;
    cairo_set_line_width(cr, std::max(1.5, tw * 0.2));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The chevron is stroked as two joined segments whose point faces the edge the tab sits on.
    cairo_move_to(cr, cxm + (left ? dx : -dx), cy - half);
    cairo_line_to(cr, cxm + (left ? -dx : dx), cy);
    cairo_line_to(cr, cxm + (left ? dx : -dx), cy + half);
    setColour(cr, named("white"));
    cairo_stroke(cr);
    return;
  }
  if (s.style == "knob") {
    // The shadow spreads by 10% of the box, at least 1 point, at alpha 0.3, which is darker than
    // the panels' shadows so the white knob stands out.
    softShadow(cr, 1, 1, W - 2, H - 2, d / 2, std::max(1.0, d * 0.1), 0.3);
    setColour(cr, named("white"));
    cairo_arc(cr, cx, cy, d / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    setColour(cr, s.colour.value_or(named("sky")));
    cairo_arc(cr, cx, cy, d * 0.18, 0, 2 * M_PI);
    cairo_fill(cr);
    return;
  }
  if (s.style == "landscape") {
    drawLandscape(cr, 0, 0, W, H, std::min(10.0, d * 0.1));
    return;
  }
  // A figure with no drawing rule: a soft neutral badge.
  ArtSpec neutral = s;
  neutral.style = "soft";
  drawIcon(cr, neutral, W, H);
}

void drawTab(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const Colour tint = s.colour.value_or(named("sky"));
  const Colour ink = s.selected ? darken(tint, 0.05) : withAlpha(named("slate"), 0.85);
  if (s.selected) {
    // Only a selected tab gets a pale pill behind it, with a corner radius of at most 12 points.
    roundedRect(cr, 4, 2, W - 8, H - 4, std::min(12.0, H / 3));
    setColour(cr, lighten(tint, 0.8));
    cairo_fill(cr);
  }
  const bool hasText = !s.text.empty();
  // With a label, the icon moves up to 38% of the height and the text sits at 78%; without a label
  // the icon is centred.
  const double iconCy = hasText ? H * 0.38 : H / 2;
  if (!s.emoji.empty()) drawEmoji(cr, s.emoji, H * 0.42, W / 2, iconCy, W * 0.5, H * 0.45);
  else drawGlyph(cr, s.icon.empty() ? "circle" : s.icon, H * 0.42, ink, W / 2, iconCy, W * 0.5, H * 0.45);
  if (hasText) drawCentred(cr, s.text, kTextFamily, std::min(12.0, H * 0.27), true, ink, W / 2, H * 0.78, W - 8, H * 0.3);
}

void drawLine(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const Colour tint = s.colour.value_or(named("sky"));
  if (s.style == "glow") {
    // The glow fades from clear at both ends to the tint's own alpha in the middle, across the
    // whole width.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, W, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, tint.r, tint.g, tint.b, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, tint.r, tint.g, tint.b, tint.a);
    cairo_pattern_add_color_stop_rgba(p, 1, tint.r, tint.g, tint.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    setColour(cr, Colour{1, 1, 1, 0.6});
    // A white core over the middle 60% of the width, at most 1 point thick and centred on the
    // line.
    cairo_rectangle(cr, W * 0.2, H / 2 - std::min(0.5, H / 4), W * 0.6, std::min(1.0, H / 2));
    cairo_fill(cr);
    return;
  }
  const bool vertical = H > W;
  // The radius of half the shorter side rounds both ends fully, giving a capsule in either
  // orientation.
  const double r = std::min(W, H) / 2;
  roundedRect(cr, 0, 0, W, H, r);
  if (vertical) setColour(cr, tint);
  else verticalGradient(cr, 0, H, lighten(tint, 0.2), darken(tint, 0.05));
  cairo_fill(cr);
}

void drawLogo(cairo_t* cr, const ArtSpec& s, double W, double H) {
  const Colour tint = s.colour.value_or(named("sky"));
  std::string name = s.text, tag;
  // The text splits at the first '|': what comes before is the name, and what comes after is a tag
  // shown in a pill. "Name|tag" gives name "Name" and tag "tag".
  if (auto bar = name.find('|'); bar != std::string::npos) {
    tag = name.substr(bar + 1);
    name = name.substr(0, bar);
  }
  // The mark: an open book under a sun, on a rounded tile.
  const double m = std::min(H * 0.5, W * 0.4), mx = W / 2 - m / 2, my = H * 0.04;
  softShadow(cr, mx, my, m, m, m * 0.26, 3, 0.18);
  roundedRect(cr, mx, my, m, m, m * 0.26);
  verticalGradient(cr, my, my + m, lighten(tint, 0.25), darken(tint, 0.05));
  cairo_fill(cr);
  sun(cr, mx + m * 0.5, my + m * 0.34, m * 0.14);
  const double bx = mx + m * 0.16, by = my + m * 0.5, bw = m * 0.68, bh = m * 0.32;
  // The two pages mirror each other around the spine through dir; the right page is a little
  // warmer than the left.
  for (int side = 0; side < 2; ++side) {
    const double dir = side == 0 ? -1 : 1, spine = bx + bw / 2;
    cairo_move_to(cr, spine, by + bh * 0.15);
    cairo_curve_to(cr, spine + dir * bw * 0.2, by, spine + dir * bw * 0.35, by, spine + dir * bw * 0.5, by + bh * 0.08);
    cairo_line_to(cr, spine + dir * bw * 0.5, by + bh);
    cairo_curve_to(cr, spine + dir * bw * 0.35, by + bh * 0.9, spine + dir * bw * 0.2, by + bh * 0.9, spine, by + bh * 1.05);
    cairo_close_path(cr);
    setColour(cr, side == 0 ? named("white") : lighten(named("cream"), 0.3));
    cairo_fill(cr);
  }
  // The text area is everything below the tile and a 4% gap. With a tag, the name gets 62% of it
  // and the tag the rest.
  const double textTop = my + m + H * 0.04, textH = H - textTop;
  if (name.empty()) return;
  const double nameH = tag.empty() ? textH : textH * 0.62;
  drawCentred(cr, name, kTextFamily, nameH * 0.8, true, darken(tint, 0.35), W / 2, textTop + nameH / 2, W - 8,
              nameH * 0.9);
  if (!tag.empty()) {
    // The pill is as wide as the tag's ink plus one tag-row height, which leaves half a height of
    // padding at each end.
    const double th = textH - nameH, tw = measureInk(cr, tag, kTextFamily, th * 0.62, true) + th;
    roundedRect(cr, W / 2 - tw / 2, textTop + nameH + th * 0.05, tw, th * 0.9, th * 0.45);
    setColour(cr, named("sun"));
    cairo_fill(cr);
    drawCentred(cr, tag, kTextFamily, th * 0.62, true, darken(named("orange"), 0.35), W / 2, textTop + nameH + th * 0.5,
                tw, th * 0.8);
  }
}

void checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // 8-point squares in two greys, clipped to the exact rectangle so partial squares at the edge do
  // not overflow.
  for (int row = 0; row * 8 < h; ++row)
    for (int col = 0; col * 8 < w; ++col) {
      const double v = (row + col) % 2 ? 0.84 : 0.7;  // white and dark pictures both show
      cairo_set_source_rgb(cr, v, v, v);
      cairo_rectangle(cr, x + col * 8, y + row * 8, 8, 8);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

}  // namespace

cairo_surface_t* ArtPainter::draw(const ArtSpec& spec, double scale) {
  // The pixel size is the point size times the scale, rounded and at least 1: a 44-point picture
  // at scale 1.5 is 66 pixels.
  const int pw = std::max(1, static_cast<int>(std::lround(spec.width * scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(spec.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  // Everything after this works in points, so the same draw code serves every scale.
  cairo_scale(cr, scale, scale);
  const double W = spec.width, H = spec.height;
  // Each kind is handled by exactly one draw function. A kind missing from this switch would leave
  // the surface fully transparent, because new image surfaces start cleared.
  switch (spec.kind) {
    case ArtKind::Background: drawBackground(cr, spec, W, H); break;
    case ArtKind::Bar: drawBar(cr, spec, W, H); break;
    case ArtKind::Panel: drawPanel(cr, spec, W, H); break;
    case ArtKind::Field: drawField(cr, spec, W, H); break;
    case ArtKind::Button: drawButton(cr, spec, W, H); break;
    case ArtKind::Icon: drawIcon(cr, spec, W, H); break;
    case ArtKind::Figure: drawFigure(cr, spec, W, H); break;
    case ArtKind::Tab: drawTab(cr, spec, W, H); break;
    case ArtKind::Line: drawLine(cr, spec, W, H); break;
    case ArtKind::Logo: drawLogo(cr, spec, W, H); break;
  }
  cairo_destroy(cr);
  // The flush makes cairo finish drawing before the caller reads pixels or writes the surface. The
  // caller owns the returned surface's reference.
  cairo_surface_flush(surface);
  return surface;
}

bool ArtPainter::hasFontFamily(const std::string& family) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int count = 0;
  // The families themselves belong to the font map; only the array returned here is freed.
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
  g_free(families);
  return found;
}

// One message per missing family, naming the package that provides it; the list is empty when all
// three are found.
std::vector<std::string> ArtPainter::missingFonts() {
  const std::pair<const char*, const char*> needed[] = {
      {kTextFamily, "fonts-wqy-microhei"}, {kIconFamily, "fonts-fork-awesome"}, {kEmojiFamily, "fonts-noto-color-emoji"}};
  std::vector<std::string> missing;
  for (auto& [family, package] : needed)
    if (!hasFontFamily(family)) missing.push_back(std::string("\"") + family + "\" (Debian package " + package + ")");
  return missing;
}

cairo_surface_t* ArtPainter::contactSheet(const std::vector<std::pair<std::string, cairo_surface_t*>>& pictures) {
  const int columns = 8;
  const double cell = 150, box = 134, label = 22, pad = 16, title = 40;
  // The row count rounds up: 20 pictures in 8 columns give 3 rows.
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  const int width = static_cast<int>(pad * 2 + columns * cell);
  // For 20 pictures the sheet is 2 × 16 + 8 × 150 = 1232 wide and 40 + 16 + 3 × 172 + 16 = 588
  // high.
  const int height = static_cast<int>(title + pad + rows * (cell + label) + pad);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  drawCentred(cr, std::to_string(pictures.size()) + " pictures", kTextFamily, 18, true, named("ink"), width / 2.0,
              title / 2 + 6, width, title);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const double x = pad + (i % columns) * cell, y = title + pad + (i / columns) * (cell + label);
    cairo_surface_t* picture = pictures[i].second;
    const double pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    // Pictures are given in pixels and fitted into a 134-unit box, enlarged at most twice so tiny
    // pictures stay recognisable.
    const double fit = std::min({box / pw, box / ph, 2.0});
    const double dw = pw * fit, dh = ph * fit, dx = x + (cell - dw) / 2, dy = y + (box - dh) / 2 + 4;
    // The checkerboard behind each picture shows which parts are transparent.
    checker(cr, dx, dy, dw, dh);
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, fit, fit);
    // The input surfaces are only read here; the caller keeps ownership and must destroy them.
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The picture's name is drawn under its box, shrinking if it is wider than the cell.
    drawCentred(cr, pictures[i].first, kTextFamily, 11, false, named("ink"), x + cell / 2, y + box + 4 + label / 2,
                cell - 6, label);
  }
  cairo_destroy(cr);
  cairo_surface_flush(sheet);
  return sheet;
}
