#pragma once
// Text painted into a view's drawRect context, laid out by the text service.
#include <memory>

#include "quartz/CGGeometry.h"
#include "uikit/TextLayout.h"

typedef struct _cairo cairo_t;
class NSAttributedString;
class UIColor;

class TextPainter {
 public:
  // Lays the text out and draws it in `rect`: vertically centred when `centreVertically`, else
  // from the top. Shadows and strokes of the first run apply to the whole text. Returns the
  // drawn text's size.
  static CGSize drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
                         bool centreVertically);
  // The text with every run in `color` (shadows, disabled and highlighted labels).
  static NSAttributedString recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color);
};
