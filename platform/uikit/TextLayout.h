#pragma once
// The one text service: measuring (sizeToFit, boundingRectWithSize, label wrapping) and the
// Pango layouts the renderer draws, made the same way so numbers and pixels agree.
// Fonts are sized in points with one point = one pixel; hinting of metrics is off so that results
// do not depend on the output surface.
#include <memory>
#include <string>
#include <vector>

#include "quartz/CGGeometry.h"
#include "uikit/NSAttributedString.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _cairo cairo_t;
class UIFont;
class UIColor;

// boundingRectWithSize options.
using NSStringDrawingOptions = unsigned;
inline constexpr NSStringDrawingOptions NSStringDrawingTruncatesLastVisibleLine = 1 << 5;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1 << 0;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 1 << 1;

struct TextLayoutOptions {
  // Wrap width; 0 or less = one line per paragraph, no wrapping.
  CGFloat width = 0;
  // Height limit; 0 or less = unlimited. Lines past it are dropped and the last visible line
  // is truncated with an ellipsis when truncateLastLine is set.
  CGFloat height = 0;
  // 0 = any number of lines.
  int numberOfLines = 0;
  NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
  NSTextAlignment alignment = NSTextAlignment::Left;
  bool truncateLastLine = false;
  // Defaults for text without a font or colour attribute.
  std::shared_ptr<UIFont> font;
  std::shared_ptr<UIColor> textColor;
};

struct PangoLayoutDeleter {
  void operator()(PangoLayout* layout) const;
};
using TextLayoutPtr = std::unique_ptr<PangoLayout, PangoLayoutDeleter>;

class TextLayout {
 public:
  // Size the text needs (fractional, not rounded) within the options' limits.
  static CGSize measure(const NSAttributedString& text, const TextLayoutOptions& options);
  static CGSize measure(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat width = 0,
                        int numberOfLines = 0, NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
  // Number of lines the text takes within the options.
  static int lineCount(const NSAttributedString& text, const TextLayoutOptions& options);

  // A layout for drawing or measuring on the given context (the renderer passes its cairo
  // context; null uses the shared measuring context). Colours are applied as attributes.
  static TextLayoutPtr makeLayout(const NSAttributedString& text, const TextLayoutOptions& options, cairo_t* cr = nullptr);
  // The settings both measuring and drawing use (font options, resolution).
  static void configureContext(PangoContext* context);
  // Makes this thread's font map now: it reads the system's font configuration on a thread of
  // its own, which the first text laid out waits for. Called as the process starts, that reading
  // goes on while the first screen is built.
  static void prepare();
  // Lays a line out in each of these fonts while the main thread has nothing else to do, one at a
  // time, in this order: a size's first text costs a few milliseconds (its fonts are found and
  // loaded), a later one a few microseconds.
  static void warmUpWhenIdle(std::vector<std::shared_ptr<UIFont>> fonts);
};

// NSString(UIStringDrawing) measuring in the platform's form.
CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSTextAttributes& attributes);
CGRect boundingRectWithSize(const NSAttributedString& text, CGSize size, NSStringDrawingOptions options);
CGSize sizeWithAttributes(const std::string& text, const NSTextAttributes& attributes);
