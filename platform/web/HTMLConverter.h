#pragma once
// Turns HTML into styled text. Only presentation is taken from the markup: paragraphs and line
// breaks, bold, underline, colour, font size, alignment, the blocks' margins and paddings, list
// bullets, links (shown, never followed) and images (collected by URL, shown by whoever lays the
// text out). Scripts, styles, frames, forms and every other active part are dropped with their content; nothing in the
// markup can run code, load anything or reach outside the result.
//
// libxml2's HTML parser reads the markup (it mends unclosed and stray tags, decodes character
// references and never loads anything); what is here is the mapping from its tree to text.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/NSAttributedString.h"

class UIColor;

struct HTMLImage {
  std::size_t location = 0;  // UTF-16 index of its placeholder character in the text
  std::string source;        // the src attribute, character references decoded
  double width = 0;          // from the width/height attributes; 0 when not given
  double height = 0;
  std::string alt;
};

struct HTMLLink {
  NSRange range;
  std::string href;
};

// Where the margins and paddings of the blocks a paragraph is in put it: its insets from the left
// and right edges, and the space above it.
struct HTMLParagraphBox {
  std::size_t location = 0;  // UTF-16 index where the paragraph's content starts
  double left = 0;
  double right = 0;
  double spaceBefore = 0;
};

struct HTMLContent {
  NSAttributedString text;
  // One for each paragraph with content, in text order.
  std::vector<HTMLParagraphBox> paragraphs;
  double spaceAfter = 0;  // below the last paragraph
  std::vector<HTMLImage> images;
  std::vector<HTMLLink> links;
  std::string title;  // the <title> text, not part of `text`
};

class HTMLConverter {
 public:
  // The character that stands for an image in the text.
  static constexpr const char* kImagePlaceholder = "\xEF\xBF\xBC";  // U+FFFC

  // Font size and colour of text that sets none.
  double baseFontSize = 12;
  std::shared_ptr<UIColor> baseColor;  // black when null

  // nullopt when the bytes are not UTF-8 text.
  std::optional<HTMLContent> convert(const std::string& html) const;

  // The styled text alone (the image placeholders stay in it).
  static std::optional<NSAttributedString> attributedStringFromHTML(const std::string& html, double baseFontSize = 12);

  // A CSS or HTML colour: a name, #rgb, #rrggbb, rgb(r,g,b) or rgba(r,g,b,a); null when unknown.
  static std::shared_ptr<UIColor> parseColor(const std::string& text);
  // A CSS length for font-size: "13px", "10pt", "1.5em", "120%", "small"...; nullopt when
  // unreadable. `current` is the size in effect (for em and %).
  static std::optional<double> parseFontSize(const std::string& text, double current);
};
