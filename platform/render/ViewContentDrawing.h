#pragma once
// The built-in look of the platform's views: label and text-field text, image views, button
// backgrounds, switches, sliders, spinners, page dots, and views with their own drawRect.
// Each draws in the view's bounds space after the background and before the subviews.
#include <memory>

#include "quartz/CGGeometry.h"
#include "uikit/TextLayout.h"

typedef struct _cairo cairo_t;
class UIView;
class NSAttributedString;

class ViewContentDrawing {
 public:
  static void draw(cairo_t* cr, UIView& view);
  // What goes over a view's subviews (table cell separators).
  static void drawOver(cairo_t* cr, UIView& view);

  // Lays the text out with the text service and draws it in `rect`; vertically centred when
  // `centreVertically`, else from the top. Shadows and strokes of the first run apply to the
  // whole text. Returns the drawn text's size.
  static CGSize drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
                         bool centreVertically);
};
