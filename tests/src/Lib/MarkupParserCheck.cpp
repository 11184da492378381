/*
 * Checks one input against a regex-built reference, in a fixed order that stops at the first
 * failure. The input is first cleaned with validUtf8, and cleaning it again must change nothing.
 * The reference is computed once from the cleaned text and reused for both calls on one parser.
 * The parser's image list keeps growing across those calls, so each check reads only the entries
 * its own call added. Last, the raw bytes must give the same text as their cleaned form.
 */
#include "MarkupParserCheck.h"

#include <regex>

#include "Lib/MarkupParser.h"
#include "foundation/Value.h"
#include "uikit/CTRunDelegate.h"

namespace {

// The text the parser must return (tags removed, one space per img tag) and how many img tags it
// met.
struct Expected {
  std::string text;
  std::size_t images = 0;
};

// Each lazy match takes text up to the next tag or the end. Everything before a piece's first '<'
// is text, and the tag is cut at any later '<'. For example, "a < b <font color=\"red\">c" matches
// the tag "< b <font color=\"red\">", keeps "a ", and cuts the tag to " b ", which is not img, so
// the result is "a c".
Expected reference(const std::string& text) {
  static const std::regex cut(R"(([\s\S]*?)(<[^>]+>|$))");
  Expected out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cut); it != std::sregex_iterator(); ++it) {
    const std::string piece = (*it)[0].str();
    const std::size_t first = piece.find('<');
    out.text += piece.substr(0, first);
    // No '<' means the piece ended at the end of input and is all text.
    if (first == std::string::npos) continue;
    std::string tag = piece.substr(first + 1);
    tag = tag.substr(0, tag.find('<'));
    if (tag.rfind("img", 0) == 0) {
      out.text += " ";
      ++out.images;
    }
  }
  return out;
}

std::string checkOnce(MarkupParser& parser, const std::string& clean, const Expected& want, int call) {
  // Images from earlier calls stay in the list, so only entries past this count belong to this
  // call.
  const std::size_t before = parser.images.size();
  const NSAttributedString result = parser.attrStringFromMarkup(clean);
  const std::string where = " (call " + std::to_string(call) + ")";
  if (result.string() != want.text) return "text differs from the reference" + where;
  // length() counts UTF-16 units, so it is compared against the UTF-16 length of the expected
  // UTF-8 text.
  if (result.length() != utf16Length(want.text)) return "length differs" + where;
  if (parser.images.size() != before + want.images) return "image count differs" + where;
  for (std::size_t i = before; i < parser.images.size(); ++i) {
    // Image locations are UTF-16 indices into the result, the same units as utf16Substring.
    const auto loc = static_cast<std::size_t>(intValue(parser.images[i]["location"]));
    if (utf16Substring(result.string(), loc, 1) != " ") return "no space at an image location" + where;
    const NSTextAttributes a = result.attributesAtIndex(loc);
    if (!a.runDelegate || a.font || a.foregroundColor || a.strokeColor || a.strokeWidth)
      return "an image placeholder carries more than its delegate" + where;
    // Sizes must match exactly: width from "width", ascent from "height", and a descent of zero.
    if (a.runDelegate->width() != floatValue(parser.images[i]["width"]) ||
        a.runDelegate->ascent() != floatValue(parser.images[i]["height"]) || a.runDelegate->descent() != 0)
      return "a run delegate answers another size" + where;
  }
  return "";
}

}  // namespace

std::string checkMarkupParser(std::string_view input) {
  const std::string clean = MarkupParser::validUtf8(input);
  if (MarkupParser::validUtf8(clean) != clean) return "cleaning is not stable";
  const Expected want = reference(clean);
  auto parser = MarkupParser::create();
  std::string failure = checkOnce(*parser, clean, want, 1);
  // A second call on the same parser catches state carried between calls. Style carried over does
  // not matter here, because the reference ignores style.
  if (failure.empty()) failure = checkOnce(*parser, clean, want, 2);
  // The raw input must give what its cleaned form gives.
  if (failure.empty() && parser->attrStringFromMarkup(input).string() != want.text) failure = "raw input differs";
  return failure;
}
