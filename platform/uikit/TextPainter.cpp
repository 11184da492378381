#include "uikit/TextPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

#include "paint/CairoPaint.h"
#include "uikit/NSAttributedString.h"
#include "uikit/NSShadow.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

NSAttributedString TextPainter::recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color) {
  NSAttributedString copy = text;
  NSTextAttributes colour;
  colour.foregroundColor = color;
  copy.addAttributes(colour, NSMakeRange(0, copy.length()));
  return copy;
}

namespace {

unsigned long long gLayoutsMade = 0;

// Text is drawn with fonts sized for the context's scale, and every scale a font is drawn at is
// a font the text services make and keep (its outlines and glyph images): a view that grows or
// shrinks over an animation would leave fonts of a new size behind every frame. So text drawn at a
// scale off the grid of 1/32 of a pixel a point (whole and quarter scales are on it) is drawn at
// the nearest scale on it, grown or shrunk by half a step at most (a 64th at one pixel a point)
// about its rectangle's origin.
constexpr double kScaleSteps = 32;

// The factor that brings the context's scale onto the grid (1 when it is on it).
double toScaleGrid(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double scale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
  const double snapped = std::round(scale * kScaleSteps) / kScaleSteps;
  if (!(scale > 0) || snapped <= 0 || std::fabs(snapped - scale) < 1e-9) return 1;
  return snapped / scale;
}

// Scales the context about `origin` onto the grid until it goes. The scaled matrix's linear part is
// rounded to 2^-20, so that every scale within a step gives the same matrix to the bit (the text
// laid out for one is drawn again at the others).
class OnScaleGrid {
 public:
  OnScaleGrid(cairo_t* cr, CGPoint origin) : cr_(cr) {
    const double k = toScaleGrid(cr);
    if (k == 1) return;
    cairo_save(cr);
    saved_ = true;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    auto exact = [k](double v) { return std::round(v * k * 1048576.0) / 1048576.0; };
    double ox = origin.x, oy = origin.y;
    cairo_matrix_transform_point(&m, &ox, &oy);
    cairo_matrix_t snapped;
    cairo_matrix_init(&snapped, exact(m.xx), exact(m.yx), exact(m.xy), exact(m.yy), 0, 0);
    double sx = origin.x, sy = origin.y;
    cairo_matrix_transform_point(&snapped, &sx, &sy);
    snapped.x0 = ox - sx;
    snapped.y0 = oy - sy;
    cairo_set_matrix(cr, &snapped);
  }
  ~OnScaleGrid() {
    if (saved_) cairo_restore(cr_);
  }
  OnScaleGrid(const OnScaleGrid&) = delete;
  OnScaleGrid& operator=(const OnScaleGrid&) = delete;

 private:
  cairo_t* cr_;
  bool saved_ = false;
};

}  // namespace

unsigned long long TextPainter::layoutsMade() { return gLayoutsMade; }

void TextPainter::Laid::FontOptionsDeleter::operator()(cairo_font_options_t* options) const {
  cairo_font_options_destroy(options);
}

std::unique_ptr<TextPainter::Laid> TextPainter::layOut(cairo_t* cr, const NSAttributedString& text,
                                                       const TextLayoutOptions& options, CGRect rect,
                                                       bool centreVertically) {
  auto laid = std::make_unique<Laid>();
  laid->text_ = text;
  laid->options_ = options;
  laid->rect_ = rect;
  laid->centreVertically_ = centreVertically;
  if (text.length() == 0) return laid;
  TextLayoutOptions& opts = laid->options_;
  if (opts.width <= 0 && opts.alignment != NSTextAlignment::Left && opts.alignment != NSTextAlignment::Natural) {
    opts.width = rect.size.width;
  }
  ++gLayoutsMade;
  OnScaleGrid onGrid(cr, rect.origin);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  laid->linear_[0] = m.xx, laid->linear_[1] = m.yx, laid->linear_[2] = m.xy, laid->linear_[3] = m.yy;
  laid->surfaceOptions_.reset(cairo_font_options_create());
  cairo_surface_get_font_options(cairo_get_target(cr), laid->surfaceOptions_.get());
  laid->layout_ = TextLayout::makeLayout(text, opts, cr);
  if (!laid->layout_) return laid;
  PangoLayout* layout = laid->layout_.get();
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double w = static_cast<double>(logical.width) / PANGO_SCALE;
  double h = static_cast<double>(logical.height) / PANGO_SCALE;
  double x = rect.origin.x;
  if (pango_layout_get_width(layout) < 0) {
    // An unwrapped layout: place it by the alignment ourselves.
    if (opts.alignment == NSTextAlignment::Center) x += (rect.size.width - w) / 2;
    else if (opts.alignment == NSTextAlignment::Right) x += rect.size.width - w;
  }
  double y = rect.origin.y;
  if (centreVertically) y += (rect.size.height - h) / 2;
  laid->at_ = {x, y};
  laid->size_ = {w, h};

  NSTextAttributes first = text.attributesAtIndex(0);
  if (first.shadow) {
    const auto& s = *first.shadow;
    auto colour = s.shadowColor ? s.shadowColor : UIColor::colorWithRed(0, 0, 0, 1.0 / 3);
    laid->shadow_ = TextLayout::makeLayout(recoloured(text, colour), opts, cr);
  }
  return laid;
}

CGSize TextPainter::draw(cairo_t* cr, Laid& laid) {
  if (!laid.layout_) return {};
  OnScaleGrid onGrid(cr, laid.rect_.origin);
  // Layouts are made for a context (its fonts are sized for the device): under another scale or
  // turn, or on a surface of other font settings, the text is laid out again. (Handing the layout
  // the new context instead would lay it out again every frame: the context counts as changed
  // whenever its matrix is set.)
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(cairo_get_target(cr), options);
  const bool same = m.xx == laid.linear_[0] && m.yx == laid.linear_[1] && m.xy == laid.linear_[2] &&
                    m.yy == laid.linear_[3] && cairo_font_options_equal(options, laid.surfaceOptions_.get());
  cairo_font_options_destroy(options);
  if (!same) laid = std::move(*layOut(cr, laid.text_, laid.options_, laid.rect_, laid.centreVertically_));
  if (!laid.layout_) return {};
  const NSTextAttributes first = laid.text_.attributesAtIndex(0);
  const double x = laid.at_.x, y = laid.at_.y;
  if (first.shadow && laid.shadow_) {
    cairo_save(cr);
    cairo_move_to(cr, x + first.shadow->shadowOffset.width, y + first.shadow->shadowOffset.height);
    pango_cairo_show_layout(cr, laid.shadow_.get());
    cairo_restore(cr);
  }
  bool fill = !first.strokeWidth || *first.strokeWidth <= 0;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y);
  if (fill) pango_cairo_show_layout(cr, laid.layout_.get());
  if (first.strokeWidth && *first.strokeWidth != 0) {
    const auto& font = laid.options_.font;
    double size = first.font ? first.font->pointSize() : (font ? font->pointSize() : 12);
    auto colour = first.strokeColor ? first.strokeColor : (first.foregroundColor ? first.foregroundColor
                                                                                  : UIColor::blackColor());
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, laid.layout_.get());
    CairoPaint::setSource(cr, colour);
    cairo_set_line_width(cr, std::fabs(*first.strokeWidth) * size / 100.0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  return laid.size_;
}

CGSize TextPainter::drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
                              bool centreVertically) {
  if (text.length() == 0) return {};
  return draw(cr, *layOut(cr, text, options, rect, centreVertically));
}
