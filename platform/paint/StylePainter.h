#pragma once
// The platform's shared look, painted into a view's drawRect context: text laid out by the text
// service, bar backgrounds with their hairline, separators, text-field borders, the dark panel
// behind progress views, knobs of switches and sliders, and the standard colours. A view says
// what to paint and where; how it looks is decided here once.
#include <memory>

#include "quartz/CGGeometry.h"
#include "uikit/TextLayout.h"

typedef struct _cairo cairo_t;
class NSAttributedString;
class UIColor;
class UIImage;
enum class UITextBorderStyle;

class StylePainter {
 public:
  // Lays the text out and draws it in `rect`: vertically centred when `centreVertically`, else
  // from the top. Shadows and strokes of the first run apply to the whole text. Returns the
  // drawn text's size.
  static CGSize drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
                         bool centreVertically);
  // The text with every run in `color` (shadows, disabled and highlighted labels).
  static NSAttributedString recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color);

  // A bar's background: its image, else its tint, else the light bar (translucent or not),
  // then the hairline along its bottom (or top) edge, or the shadow image in place of it.
  // `extendUp` covers the status bar above a top bar.
  struct Bar {
    std::shared_ptr<UIImage> background;
    std::shared_ptr<UIColor> tint;
    bool translucent = true;
    std::shared_ptr<UIImage> shadow;
    double extendUp = 0;
    bool hairlineAtBottom = true;
  };
  static void drawBar(cairo_t* cr, CGRect bounds, const Bar& bar);
  // A half-point line along the bottom of `rect`, inset from the left and right.
  static void drawSeparator(cairo_t* cr, CGRect rect, double insetLeft, double insetRight,
                            const std::shared_ptr<UIColor>& color);
  static void drawFieldBorder(cairo_t* cr, CGRect bounds, UITextBorderStyle style);
  // The grip of a movable row in editing mode: three short grey bars centred in `rect`.
  static void drawReorderGrip(cairo_t* cr, CGRect rect);
  // The dark rounded panel behind a progress view's indicator and texts.
  static void drawPanel(cairo_t* cr, CGRect rect);
  // A round knob (switch thumb, slider thumb) with its soft drop shadow.
  static void drawKnob(cairo_t* cr, CGRect rect, const std::shared_ptr<UIColor>& color, double shadowOffset,
                       double shadowAlpha);

  static std::shared_ptr<UIColor> disabledTextColor();
  static std::shared_ptr<UIColor> placeholderColor();
  static std::shared_ptr<UIColor> separatorColor();
};
