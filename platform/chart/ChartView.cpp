/*
 * Lays out and draws the chart from values cached by strokeChart. strokeChart copies everything
 * from the data source, measures the widest x and value labels, fills in a default range and then
 * asks for a redraw; drawRect reads only the cached fields. Positions all come from plotRect,
 * yForValue and xForIndex, and stride thins labels using the widths measured in strokeChart. A
 * bounds change therefore needs only a redraw, while new data needs strokeChart.
 */
#include "chart/ChartView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Value.h"
#include "paint/CairoPaint.h"
#include "uikit/NSAttributedString.h"
#include "uikit/TextLayout.h"
#include "uikit/TextPainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"

namespace {

// Margins around the plot: the left one holds the value labels and the bottom one the x labels.
constexpr double kLeft = 30, kRight = 10, kTop = 16, kBottom = 22;
// Space kept free between two neighbouring labels.
constexpr double kLabelGap = 4;

double number(const std::string& text) { return doubleValue(Value(text)); }

void drawLabel(cairo_t* cr, const std::string& text, CGRect rect, NSTextAlignment alignment, double size = 10) {
  TextLayoutOptions options;
  options.width = rect.size.width;
  options.numberOfLines = 1;
  options.alignment = alignment;
  options.font = UIFont::systemFontOfSize(size);
  options.textColor = UIColor::darkGrayColor();
  TextPainter::drawText(cr, NSAttributedString(text), options, rect, true);
}

double widest(const std::vector<std::string>& texts, double size) {
  const auto font = UIFont::systemFontOfSize(size);
  double w = 0;
  for (const auto& t : texts) w = std::max(w, TextLayout::measure(t, font).width);
  return w;
}

// Values are rounded to one decimal and %g drops trailing zeros, so 2.0 prints as 2 and 1.25 as
// 1.3.
std::string axisText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
  return buf;
}

}  // namespace

ChartView::ChartView(CGRect frame, const std::shared_ptr<ChartViewDataSource>& dataSource, ChartStyle style)
    : UIView(frame), dataSource_(dataSource), style_(style) {
  // Nothing is fetched here; the chart stays blank until strokeChart.
  setBackgroundColor(UIColor::clearColor());
  setUserInteractionEnabled(false);
}

void ChartView::strokeChart() {
  // Everything is cleared first, so with the data source gone the chart has no labels and falls
  // back to the range 0–1.
  xLabels_.clear();
  series_.clear();
  colors_.clear();
  guides_.clear();
  range_ = band_ = {};
  if (auto ds = dataSource_.lock()) {
    xLabels_ = ds->chartXLabels(*this);
    series_ = ds->chartValueSeries(*this);
    colors_ = ds->chartSeriesColors(*this);
    range_ = ds->chartValueRange(*this);
    band_ = ds->chartHighlightedBand(*this);
    // One flag per guide line, kSteps + 1 of them, bottom first.
    for (std::size_t i = 0; i <= kSteps; ++i) guides_.push_back(ds->chartShowsGuideLineAtIndex(*this, i));
  }
  widestXLabel_ = widest(xLabels_, kXLabelFontSize);
  widestValue_ = 0;
  for (const auto& s : series_) widestValue_ = std::max(widestValue_, widest(s, kValueFontSize));
  // The default range runs from 0 up to the largest value, or 0–1 when no value is above 0. For
  // example, values 3 and 8.5 give 0–8.5 (ChartRange lists max before min).
  if (range_.empty()) {
    double top = 0;
    for (const auto& s : series_) {
      for (const auto& v : s) top = std::max(top, number(v));
    }
    range_ = {top > 0 ? top : 1, 0};
  }
  setNeedsDisplay();
}

CGRect ChartView::plotRect() const {
  const CGRect b = bounds();
  return CGRectMake(kLeft, kTop, std::max(0.0, b.size.width - kLeft - kRight), std::max(0.0, b.size.height - kTop - kBottom));
}

std::size_t ChartView::stride(double labelWidth) const {
  // Example: a plot 280 wide with 14 labels gives 20-point slots, and a widest label of 30 needs
  // ceil(34 / 20) = 2 slots, so every second label is drawn. No labels count as one slot.
  const double slot = plotRect().size.width / static_cast<double>(std::max<std::size_t>(xLabels_.size(), 1));
  if (slot <= 0) return 1;
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((labelWidth + kLabelGap) / slot)));
}

double ChartView::yForValue(double value) const {
  const CGRect p = plotRect();
  const double span = range_.max - range_.min;
  // Values outside the range are clamped to its edges, and a zero span puts everything on the
  // bottom. With range 0–10 on a plot starting at y 16 and 100 high, 7.5 lands at 41.
  const double f = span > 0 ? std::clamp((value - range_.min) / span, 0.0, 1.0) : 0;
  return p.origin.y + p.size.height * (1 - f);
}

double ChartView::xForIndex(std::size_t index) const {
  const CGRect p = plotRect();
  const double slots = static_cast<double>(std::max<std::size_t>(xLabels_.size(), 1));
  // Slot centres: with 4 labels on a plot starting at x 30 and 280 wide, index 0 sits at 65.
  return p.origin.x + p.size.width * (static_cast<double>(index) + 0.5) / slots;
}

void ChartView::drawRect(CGRect rect) {
  UIView::drawRect(rect);
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!cr) return;
  const CGRect p = plotRect();
  // A view too small for the margins draws nothing beyond its background.
  if (p.size.width <= 0 || p.size.height <= 0) return;
  cairo_save(cr);

  // The band's max gives its top edge, because y grows downwards.
  if (!band_.empty()) {
    const double top = yForValue(band_.max), bottom = yForValue(band_.min);
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 0.45);
    cairo_rectangle(cr, p.origin.x, top, p.size.width, bottom - top);
    cairo_fill(cr);
  }

  // Value axis: labels at every step, guide lines where asked.
  cairo_set_line_width(cr, 0.5);
  for (std::size_t i = 0; i <= kSteps; ++i) {
    const double v = range_.min + (range_.max - range_.min) * static_cast<double>(i) / kSteps;
    const double y = yForValue(v);
    drawLabel(cr, axisText(v), CGRectMake(0, y - 7, kLeft - 4, 14), NSTextAlignment::Right);
    if (i < guides_.size() && guides_[i]) {
      cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, 1);
      cairo_move_to(cr, p.origin.x, std::round(y) + 0.25);
      cairo_line_to(cr, p.origin.x + p.size.width, std::round(y) + 0.25);
      cairo_stroke(cr);
    }
  }
  cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 1);
  cairo_set_line_width(cr, 1);
  // At a scale of 1, the half-point offsets put the 1-wide axis lines on whole pixels.
  cairo_move_to(cr, p.origin.x + 0.5, p.origin.y);
  cairo_line_to(cr, p.origin.x + 0.5, p.origin.y + p.size.height + 0.5);
  cairo_line_to(cr, p.origin.x + p.size.width, p.origin.y + p.size.height + 0.5);
  cairo_stroke(cr);

  const double slot = p.size.width / static_cast<double>(std::max<std::size_t>(xLabels_.size(), 1));
  const std::size_t xStride = xLabelStride(), vStride = valueLabelStride();
  // A drawn label may use the width of the slots skipped after it.
  const double xLabelWidth = slot * static_cast<double>(xStride), valueWidth = slot * static_cast<double>(vStride);
  for (std::size_t i = 0; i < xLabels_.size(); i += xStride) {
    drawLabel(cr, xLabels_[i], CGRectMake(xForIndex(i) - xLabelWidth / 2, p.origin.y + p.size.height + 3, xLabelWidth, 16),
              NSTextAlignment::Center, kXLabelFontSize);
  }

  const std::size_t seriesCount = series_.size();
  for (std::size_t s = 0; s < seriesCount; ++s) {
    const auto color = s < colors_.size() && colors_[s] ? colors_[s] : UIColor::grayColor();
    const auto& values = series_[s];
    // Values beyond the number of x labels are not drawn.
    const std::size_t n = std::min(values.size(), xLabels_.size());
    if (style_ == ChartStyle::Bar) {
      // All bars of a slot share its middle half, starting a quarter slot left of centre. For
      // example, a 20-point slot with 2 series gives bars 5 wide at centre - 5 and at centre.
      const double width = slot * 0.5 / static_cast<double>(std::max<std::size_t>(seriesCount, 1));
      for (std::size_t i = 0; i < n; ++i) {
        const double x = xForIndex(i) - slot * 0.25 + width * static_cast<double>(s);
        // Bars rise from range_.min, so values at or below it clamp there and get no height.
        const double top = yForValue(number(values[i])), bottom = yForValue(range_.min);
        CairoPaint::fillRect(cr, CGRectMake(x, top, width, bottom - top), color);
        if (i % vStride == 0) {
          drawLabel(cr, values[i], CGRectMake(x + width / 2 - valueWidth / 2, top - 14, valueWidth, 12), NSTextAlignment::Center,
                    kValueFontSize);
        }
      }
      continue;
    }
    // The line joins the points first, and the dots and labels follow so they are drawn over it.
    CairoPaint::setSource(cr, color);
    cairo_set_line_width(cr, 2);
    for (std::size_t i = 0; i < n; ++i) {
      const double x = xForIndex(i), y = yForValue(number(values[i]));
      if (i == 0) cairo_move_to(cr, x, y);
      else cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    for (std::size_t i = 0; i < n; ++i) {
      const double x = xForIndex(i), y = yForValue(number(values[i]));
      // The colour is set again for each dot, since drawing the previous label may change the
      // Cairo source.
      CairoPaint::setSource(cr, color);
      cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
      cairo_fill(cr);
      if (i % vStride == 0) {
        drawLabel(cr, values[i], CGRectMake(x - valueWidth / 2, y - 16, valueWidth, 12), NSTextAlignment::Center, kValueFontSize);
      }
    }
  }
  cairo_restore(cr);
}
