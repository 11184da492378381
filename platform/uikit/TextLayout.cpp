#include "uikit/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/NSRunLoop.h"
#include "foundation/Value.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

void PangoLayoutDeleter::operator()(PangoLayout* layout) const {
  if (layout) g_object_unref(layout);
}

namespace {

// Texts longer than this (in bytes) are laid out in stretches of kStretch bytes.
constexpr std::size_t kLongText = 4096;
constexpr std::size_t kStretch = 256;

PangoContext* measuringContext() {
  thread_local PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    TextLayout::configureContext(c);
    // The font settings a drawing on a picture (the screen, a screenshot) ends up with: the
    // surface's, ours over them. The sizes come out the same, and text drawn at one pixel a
    // point finds the fonts its measuring loaded instead of loading them again.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(picture, options);
    cairo_font_options_merge(options, pango_cairo_context_get_font_options(c));
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    cairo_surface_destroy(picture);
    return c;
  }();
  return context;
}

PangoAttribute* ranged(PangoAttribute* attr, std::size_t start, std::size_t end) {
  attr->start_index = static_cast<guint>(start);
  attr->end_index = static_cast<guint>(end);
  return attr;
}

guint16 channel(double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5); }

bool truncating(NSLineBreakMode m) {
  return m == NSLineBreakMode::ByTruncatingTail || m == NSLineBreakMode::ByTruncatingHead ||
         m == NSLineBreakMode::ByTruncatingMiddle;
}

PangoEllipsizeMode ellipsizeFor(NSLineBreakMode m) {
  switch (m) {
    case NSLineBreakMode::ByTruncatingHead: return PANGO_ELLIPSIZE_START;
    case NSLineBreakMode::ByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    default: return PANGO_ELLIPSIZE_END;
  }
}

// Bottom (in points) of each line of the layout, in order.
std::vector<double> lineBottoms(PangoLayout* layout) {
  std::vector<double> out;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(it, &y0, &y1);
    out.push_back(static_cast<double>(y1) / PANGO_SCALE);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

double widestLine(PangoLayout* layout, int lines) {
  double w = 0;
  int n = pango_layout_get_line_count(layout);
  for (int i = 0; i < std::min(n, lines); ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    w = std::max(w, static_cast<double>(logical.width) / PANGO_SCALE);
  }
  return w;
}

// Lines that fit the options' line count and height (at least one).
int visibleLines(PangoLayout* layout, const TextLayoutOptions& o) {
  auto bottoms = lineBottoms(layout);
  int n = static_cast<int>(bottoms.size());
  if (o.numberOfLines > 0) n = std::min(n, o.numberOfLines);
  if (o.height > 0) {
    int fit = 0;
    while (fit < n && bottoms[static_cast<std::size_t>(fit)] <= o.height + 0.001) ++fit;
    n = std::max(1, fit);
  }
  return n;
}

}  // namespace

void TextLayout::prepare() { measuringContext(); }

void TextLayout::warmUpWhenIdle(std::vector<std::shared_ptr<UIFont>> fonts) {
  auto next = std::make_shared<std::size_t>(0);
  NSRunLoop::main().setIdleWork([fonts = std::move(fonts), next] {
    if (*next < fonts.size()) {
      // Chinese, Latin and digits: the fonts of every script the screens show.
      measure("学习统计 Ag 09", fonts[(*next)++]);
    }
    return *next < fonts.size();
  });
}

void TextLayout::configureContext(PangoContext* context) {
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, fo);
  cairo_font_options_destroy(fo);
  pango_cairo_context_set_resolution(context, 72);
  pango_context_set_round_glyph_positions(context, FALSE);
}

TextLayoutPtr TextLayout::makeLayout(const NSAttributedString& text, const TextLayoutOptions& o, cairo_t* cr) {
  PangoLayout* layout = nullptr;
  if (cr) {
    layout = pango_cairo_create_layout(cr);
    configureContext(pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
  } else {
    layout = pango_layout_new(measuringContext());
  }
  const std::string& original = text.string();
  // Pango ends a text at a NUL. Each one becomes a word joiner, which draws nothing and takes no
  // width, and the runs' byte offsets move past the two bytes it adds.
  std::vector<std::size_t> nuls;
  for (std::size_t i = original.find('\0'); i != std::string::npos; i = original.find('\0', i + 1)) nuls.push_back(i);
  std::string joined;
  if (!nuls.empty()) {
    joined.reserve(original.size() + 2 * nuls.size());
    for (char c : original) {
      if (c) joined.push_back(c);
      else joined.append("\u2060");
    }
  }
  const std::string& s = nuls.empty() ? original : joined;
  auto shifted = [&](std::size_t offset) {
    return offset + 2 * static_cast<std::size_t>(std::lower_bound(nuls.begin(), nuls.end(), offset) - nuls.begin());
  };
  pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));

  auto baseFont = o.font ? o.font : UIFont::systemFontOfSize(17);
  PangoFontDescription* desc = baseFont->newPangoDescription();
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);

  PangoAttrList* attrs = pango_attr_list_new();
  // A word broken across lines gets no hyphen: the text is drawn as written.
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  if (o.textColor) {
    pango_attr_list_insert(attrs, ranged(pango_attr_foreground_new(channel(o.textColor->red()), channel(o.textColor->green()),
                                                                   channel(o.textColor->blue())), 0, s.size()));
    pango_attr_list_insert(attrs, ranged(pango_attr_foreground_alpha_new(channel(o.textColor->alpha())), 0, s.size()));
  }
  for (auto& run : text.runs()) {
    std::size_t a = shifted(utf8OffsetOfUtf16(original, run.range.location));
    std::size_t b = shifted(utf8OffsetOfUtf16(original, run.range.location + run.range.length));
    if (b <= a) continue;
    const auto& at = run.attributes;
    if (at.font) {
      PangoFontDescription* fd = at.font->newPangoDescription();
      pango_attr_list_insert(attrs, ranged(pango_attr_font_desc_new(fd), a, b));
      pango_font_description_free(fd);
    }
    if (at.foregroundColor) {
      auto& c = at.foregroundColor;
      pango_attr_list_insert(attrs, ranged(pango_attr_foreground_new(channel(c->red()), channel(c->green()), channel(c->blue())), a, b));
      pango_attr_list_insert(attrs, ranged(pango_attr_foreground_alpha_new(channel(c->alpha())), a, b));
    }
    if (at.backgroundColor) {
      auto& c = at.backgroundColor;
      pango_attr_list_insert(attrs, ranged(pango_attr_background_new(channel(c->red()), channel(c->green()), channel(c->blue())), a, b));
    }
    if (at.underline && *at.underline) pango_attr_list_insert(attrs, ranged(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), a, b));
  }
  if (s.size() > kLongText) {
    // Pango lays a run of one font out as one piece: a long one that does not fit a line is broken
    // at a cost that grows with the square of its length, and one wider than Pango's integer units
    // hold (some 200,000 characters) stays one line. A no-op attribute on every other stretch of
    // kStretch bytes cuts the text into pieces of that size.
    // A cut goes at a space where one is near (no word is shaped in two pieces), else between
    // two characters.
    auto cut = [&](std::size_t i) {
      if (i >= s.size()) return s.size();
      std::size_t space = s.find(' ', i);
      if (space != std::string::npos && space - i < 64) return space;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
      return i;
    };
    for (std::size_t at = 0; at < s.size(); at += 2 * kStretch)
      pango_attr_list_insert(attrs, ranged(pango_attr_fallback_new(TRUE), cut(at), cut(at + kStretch)));
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  switch (o.alignment) {
    case NSTextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case NSTextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case NSTextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
    default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
  }

  bool oneLine = o.numberOfLines == 1;
  if (o.width > 0) {
    // Pango widths are ints in its own units: a huge width (an "unbounded" one) stops at the largest.
    pango_layout_set_width(layout, static_cast<int>(std::min(o.width * PANGO_SCALE, double(INT_MAX))));
    if (oneLine) {
      // One line: no wrapping; truncating modes cut with an ellipsis, clipping just clips.
      if (truncating(o.lineBreakMode)) pango_layout_set_ellipsize(layout, ellipsizeFor(o.lineBreakMode));
      else pango_layout_set_width(layout, -1);
      pango_layout_set_height(layout, -1);
    } else {
      pango_layout_set_wrap(layout, o.lineBreakMode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
  }
  if (!oneLine) {
    int total = pango_layout_get_line_count(layout);
    int visible = visibleLines(layout, o);
    if (visible < total) {
      if ((o.truncateLastLine || truncating(o.lineBreakMode)) && o.width > 0) {
        pango_layout_set_ellipsize(layout, ellipsizeFor(truncating(o.lineBreakMode) ? o.lineBreakMode : NSLineBreakMode::ByTruncatingTail));
        pango_layout_set_height(layout, -visible);
      }
    }
  }
  // Pango moves a run onto the baseline of the line's first script as the fonts' baseline tables
  // (or, without them, their sizes) have it, so a Latin run after Chinese stands higher the bigger
  // it is. The text here sets no rise or shift of its own: every run stands on the line's one
  // baseline.
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
    for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next)
      static_cast<PangoGlyphItem*>(run->data)->y_offset = 0;
  return TextLayoutPtr(layout);
}

CGSize TextLayout::measure(const NSAttributedString& text, const TextLayoutOptions& o) {
  if (text.length() == 0) return {0, 0};
  auto layout = makeLayout(text, o);
  int visible = visibleLines(layout.get(), o);
  auto bottoms = lineBottoms(layout.get());
  visible = std::min<int>(visible, static_cast<int>(bottoms.size()));
  double h = bottoms[static_cast<std::size_t>(visible - 1)];
  double w = widestLine(layout.get(), visible);
  if (o.width > 0) w = std::min(w, o.width);
  return {w, h};
}

CGSize TextLayout::measure(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat width, int lines,
                           NSLineBreakMode mode) {
  TextLayoutOptions o;
  o.font = font;
  o.width = width;
  o.numberOfLines = lines;
  o.lineBreakMode = mode;
  return measure(NSAttributedString(text), o);
}

int TextLayout::lineCount(const NSAttributedString& text, const TextLayoutOptions& o) {
  if (text.length() == 0) return 0;
  auto layout = makeLayout(text, o);
  return std::min(visibleLines(layout.get(), o), pango_layout_get_line_count(layout.get()));
}

namespace {
// Unlimited: 0, negative or huge (FLT_MAX, CGFLOAT_MAX) limits.
CGFloat limit(CGFloat v) { return (v <= 0 || v >= 1e7) ? 0 : v; }
}  // namespace

CGRect boundingRectWithSize(const NSAttributedString& text, CGSize size, NSStringDrawingOptions options) {
  TextLayoutOptions o;
  o.width = limit(size.width);
  o.height = limit(size.height);
  o.truncateLastLine = (options & NSStringDrawingTruncatesLastVisibleLine) != 0;
  // Without the line-fragment origin the text is measured as one line.
  o.numberOfLines = (options & NSStringDrawingUsesLineFragmentOrigin) ? 0 : 1;
  if (o.numberOfLines == 1) o.width = 0;
  // The paragraph style of the first character decides the wrapping.
  if (text.length() > 0) {
    auto first = text.attributesAtIndex(0);
    if (first.paragraphStyle) o.lineBreakMode = first.paragraphStyle->lineBreakMode;
    if (o.lineBreakMode != NSLineBreakMode::ByCharWrapping && o.lineBreakMode != NSLineBreakMode::ByWordWrapping) {
      o.truncateLastLine = o.truncateLastLine || o.height > 0;
      o.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    }
  }
  auto s = TextLayout::measure(text, o);
  return {{0, 0}, s};
}

CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSTextAttributes& attributes) {
  return boundingRectWithSize(NSAttributedString(text, attributes), size, options);
}

CGSize sizeWithAttributes(const std::string& text, const NSTextAttributes& attributes) {
  TextLayoutOptions o;
  o.numberOfLines = 1;
  return TextLayout::measure(NSAttributedString(text, attributes), o);
}
