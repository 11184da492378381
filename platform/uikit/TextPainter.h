#pragma once
// Text painted into a view's drawRect context, laid out by the text service.
#include <memory>

#include "quartz/CGGeometry.h"
#include "uikit/NSAttributedString.h"
#include "uikit/TextLayout.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_options cairo_font_options_t;
class UIColor;

class TextPainter {
 public:
  // A text laid out for drawing in one rectangle, which a view keeps between frames while its
  // text, options and rectangle stay the same: drawing it again lays nothing out unless the
  // context's scale or turn, or its surface's font settings, differ from those it was laid out for.
  class Laid {
   public:
    // The drawn text's size.
    CGSize size() const { return size_; }

   private:
    friend class TextPainter;
    struct FontOptionsDeleter {
      void operator()(cairo_font_options_t* options) const;
    };
    NSAttributedString text_;
    TextLayoutOptions options_;
    CGRect rect_{};
    bool centreVertically_ = false;
    TextLayoutPtr layout_, shadow_;
    // What the layouts were made for: the context's matrix without its offset, and the surface's
    // font settings.
    double linear_[4]{};
    std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> surfaceOptions_;
    CGPoint at_{};
    CGSize size_{};
  };

  // Lays the text out for `rect` as drawText does, on the context it will be drawn on.
  static std::unique_ptr<Laid> layOut(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options,
                                      CGRect rect, bool centreVertically);
  // Draws text laid out before; returns its size.
  static CGSize draw(cairo_t* cr, Laid& laid);
  // Lays the text out and draws it in `rect`: vertically centred when `centreVertically`, else
  // from the top. Shadows and strokes of the first run apply to the whole text. Returns the
  // drawn text's size.
  static CGSize drawText(cairo_t* cr, const NSAttributedString& text, const TextLayoutOptions& options, CGRect rect,
                         bool centreVertically);
  // The text with every run in `color` (shadows, disabled and highlighted labels).
  static NSAttributedString recoloured(const NSAttributedString& text, const std::shared_ptr<UIColor>& color);
  // Texts laid out for drawing since the process started (what frames cost, for tests).
  static unsigned long long layoutsMade();
};
