/*
 * Each pass finds the next tag and appends the text before the piece's first '<' as a run in the
 * current style. A font tag then changes the style members; an img tag adds a placeholder run and
 * an `images` entry. Values inside tags are read by eachValue, either as word runs judged by
 * isWordAt or up to the next quote.
 */
#include "Lib/MarkupParser.h"

#include "uikit/CTRunDelegate.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "unicode/Utf8.h"

namespace {

constexpr double kFontSize = 24;

// Length of the UTF-8 sequence at `i` when it is well formed, else 0; `cp` gets its code point.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
  const Utf8::Decoded d = Utf8::decode(s, i);
  cp = d.codePoint;
  return d.valid ? d.length : 0;
}

// A word character of the tag values: letters, digits and "_"; beyond ASCII everything but the
// common punctuation and space blocks.
bool isWordAt(std::string_view s, std::size_t i, std::size_t& len) {
  char32_t cp = 0;
  len = sequenceAt(s, i, cp);
  if (len == 0) return false;
  if (cp < 0x80) {
    return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
  }
  if (cp <= 0xBF) return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  if (cp == 0xD7 || cp == 0xF7) return false;
  if (cp >= 0x2000 && cp <= 0x206F) return false;
  if (cp >= 0x3000 && cp <= 0x303F) return false;
  if (cp >= 0xFE30 && cp <= 0xFE6F) return false;
  if ((cp >= 0xFF00 && cp <= 0xFF0F) || (cp >= 0xFF1A && cp <= 0xFF20) || (cp >= 0xFF3B && cp <= 0xFF40) ||
      (cp >= 0xFF5B && cp <= 0xFF65))
    return false;
  return true;
}

// Every value that directly follows `name` in the tag: a run of word characters, or with
// `untilQuote` a run of anything but '"'. Empty runs do not count.
template <class F>
void eachValue(std::string_view tag, std::string_view name, bool untilQuote, F&& f) {
  // The search is case-sensitive, so the name color=" is not found inside strokeColor=".
  std::size_t at = tag.find(name);
  while (at != std::string_view::npos) {
    const std::size_t start = at + name.size();
    std::size_t end = start;
    if (untilQuote) {
      end = tag.find('"', start);
      if (end == std::string_view::npos) end = tag.size();
    } else {
      std::size_t len = 0;
      while (end < tag.size() && isWordAt(tag, end, len)) end += len;
    }
    if (end > start) f(tag.substr(start, end - start));
    // The next search starts at this value's start, so every occurrence is visited and f sees them
    // first to last.
    at = tag.find(name, start);
  }
}

std::string lastValue(std::string_view tag, std::string_view name) {
  std::string out;
  eachValue(tag, name, true, [&](std::string_view v) { out = std::string(v); });
  return out;
}

}  // namespace

// Ascent and width come from the height and width that appendImage stores in the delegate's
// object.
CGFloat ascentCallback(const Value& ref) { return floatValue(valueFor(ref, "height")); }
CGFloat descentCallback(const Value& ref) { return floatValue(valueFor(ref, "descent")); }
CGFloat widthCallback(const Value& ref) { return floatValue(valueFor(ref, "width")); }
void deallocCallback(Value& ref) { ref = Value(); }

MarkupParser::MarkupParser()
    : font("ArialMT"), color(UIColor::blackColor()), strokeColor(UIColor::whiteColor()) {}

std::shared_ptr<UIColor> MarkupParser::colorNamed(std::string_view name) {
  using Factory = std::shared_ptr<UIColor> (*)();
  static const std::pair<std::string_view, Factory> table[] = {
      {"black", &UIColor::blackColor},     {"darkGray", &UIColor::darkGrayColor}, {"lightGray", &UIColor::lightGrayColor},
      {"white", &UIColor::whiteColor},     {"gray", &UIColor::grayColor},         {"red", &UIColor::redColor},
      {"green", &UIColor::greenColor},     {"blue", &UIColor::blueColor},         {"cyan", &UIColor::cyanColor},
      {"yellow", &UIColor::yellowColor},   {"magenta", &UIColor::magentaColor},   {"orange", &UIColor::orangeColor},
      {"purple", &UIColor::purpleColor},   {"brown", &UIColor::brownColor},       {"clear", &UIColor::clearColor},
  };
  for (const auto& [n, make] : table) {
    if (n == name) return make();
  }
  return nullptr;
}

std::string MarkupParser::validUtf8(std::string_view text) { return Utf8::sanitized(text); }

void MarkupParser::applyFontTag(std::string_view tag) {
  // strokeColor values are word runs, so both "none" and table names fit. A known colour turns the
  // outline on at width -3; an unknown name leaves width and colour as they were.
  eachValue(tag, "strokeColor=\"", false, [&](std::string_view v) {
    if (v == "none") {
      strokeWidth = 0;
    } else if (auto c = colorNamed(v)) {
      strokeWidth = -3;
      strokeColor = c;
    }
  });
  // Several color values are applied in order, so the last known name wins.
  eachValue(tag, "color=\"", false, [&](std::string_view v) {
    if (auto c = colorNamed(v)) color = c;
  });
  // The face runs to the next quote or, without one, to the end of the tag. With several faces,
  // the last one stays.
  eachValue(tag, "face=\"", true, [&](std::string_view v) { font = std::string(v); });
}

void MarkupParser::appendImage(std::string_view tag, NSAttributedString& result) {
  const long long width = intValue(Value(lastValue(tag, "width=\"")));
  const long long height = intValue(Value(lastValue(tag, "height=\"")));
  // The location is taken before the placeholder is appended, so it is that placeholder's index;
  // entries pile up across calls.
  images.push_back(Value{{"width", width},
                         {"height", height},
                         {"fileName", lastValue(tag, "src=\"")},
                         {"location", result.length()}});
  CTRunDelegateCallbacks callbacks;
  callbacks.version = kCTRunDelegateVersion1;
  callbacks.getAscent = ascentCallback;
  callbacks.getDescent = descentCallback;
  callbacks.getWidth = widthCallback;
  callbacks.dealloc = deallocCallback;
  NSTextAttributes placeholder;
  placeholder.runDelegate = CTRunDelegate::CTRunDelegateCreate(callbacks, Value{{"width", width}, {"height", height}});
  // The placeholder is one space with only the run delegate set, so it carries no font or colour.
  result.appendString(" ", placeholder);
}

NSAttributedString MarkupParser::attrStringFromMarkup(std::string_view markup) {
  const std::string text = validUtf8(markup);
  const std::string_view s(text);
  const std::size_t n = s.size();
  NSAttributedString result;

  // The first '>' at or after a position; the positions asked for only grow, so the search
  // never passes over the same bytes twice.
  std::size_t gtFrom = 0, gtAt = s.find('>');
  auto nextGt = [&](std::size_t from) {
    // A cached '>' at or past `from` is still the first one. npos stays npos, since no '>' after
    // gtFrom means none after any later position.
    if (gtAt == std::string_view::npos || gtAt >= from) return gtAt;
    gtFrom = from;
    gtAt = s.find('>', gtFrom);
    return gtAt;
  };

  std::shared_ptr<UIFont> runFont;
  std::size_t p = 0;
  std::size_t lt = s.find('<');
  while (true) {
    // The earliest "<" from p that opens a tag: one or more characters other than '>' and then a
    // '>'. Once no '>' follows, no later "<" can open one either.
    std::size_t tagEnd = std::string_view::npos;
    while (lt != std::string_view::npos) {
      // A '<' opens a tag only when a character other than '>' follows it; "<>" and a final '<'
      // are passed over as text.
      if (lt + 1 < n && s[lt + 1] != '>') {
        // The tag's '>' must come at least one character after the '<', hence lt + 2.
        const std::size_t g = nextGt(lt + 2);
        if (g != std::string_view::npos) tagEnd = g + 1;
        break;
      }
      lt = s.find('<', lt + 1);
    }
    const std::size_t end = tagEnd == std::string_view::npos ? n : tagEnd;
    const std::string_view piece = s.substr(p, end - p);

    // Example: in Hi <font color="red">there the first piece gives the run "Hi " and the tag font
    // color="red">. The second piece is the run "there", in red.
    const std::size_t first = piece.find('<');
    const std::string_view runText = piece.substr(0, first);
    if (!runText.empty()) {
      // The font is looked up again only when the font name differs from the previous run's.
      if (!runFont || runFont->fontName() != font) runFont = UIFont::fontWithName(font, kFontSize);
      NSTextAttributes attributes;
      attributes.foregroundColor = color;
      attributes.font = runFont;
      attributes.strokeColor = strokeColor;
      attributes.strokeWidth = strokeWidth;
      result.appendString(std::string(runText), attributes);
    }
    // The tag is applied after its preceding text is appended, so a font tag styles only what
    // follows it.
    if (first != std::string_view::npos) {
      std::string_view tag = piece.substr(first + 1);
      tag = tag.substr(0, tag.find('<'));
      if (tag.starts_with("font")) {
        applyFontTag(tag);
      } else if (tag.starts_with("img")) {
        appendImage(tag, result);
      }
    }
    if (tagEnd == std::string_view::npos) break;
    p = tagEnd;
    lt = s.find('<', p);
  }
  return result;
}
