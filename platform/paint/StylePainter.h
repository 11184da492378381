#pragma once
// The platform's shared look, painted into a view's drawRect context: bar backgrounds with their
// hairline, separators, text-field borders, the dark panel behind progress views, knobs of switches
// and sliders, and the standard colours. A view says what to paint and where; how it looks is
// decided here once. It knows nothing of the views: it draws the values of paint/PaintValues.h.
#include "paint/PaintValues.h"
#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;

class StylePainter {
 public:
  // A bar's background: its image, else its tint, else the light bar (translucent or not),
  // then the hairline along its bottom (or top) edge, or the shadow image in place of it.
  // `extendUp` covers the status bar above a top bar.
  struct Bar {
    PaintImage background;
    Paint tint;
    bool translucent = true;
    PaintImage shadow;
    double extendUp = 0;
    bool hairlineAtBottom = true;
  };
  static void drawBar(cairo_t* cr, CGRect bounds, const Bar& bar);
  // A half-point line along the bottom of `rect`, inset from the left and right.
  static void drawSeparator(cairo_t* cr, CGRect rect, double insetLeft, double insetRight, const Paint& color);
  static void drawFieldBorder(cairo_t* cr, CGRect bounds, FieldBorderStyle style);
  // The grip of a movable row in editing mode: three short grey bars centred in `rect`.
  static void drawReorderGrip(cairo_t* cr, CGRect rect);
  // The dark rounded panel behind a progress view's indicator and texts.
  static void drawPanel(cairo_t* cr, CGRect rect);
  // A round knob (switch thumb, slider thumb) with its soft drop shadow.
  static void drawKnob(cairo_t* cr, CGRect rect, const Paint& color, double shadowOffset, double shadowAlpha);

  static PaintColor disabledTextColor();
  static PaintColor placeholderColor();
  static PaintColor separatorColor();
};
