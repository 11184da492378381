/*
 * Turns a UTF-8 HTML fragment into styled text plus the positions of its links, images and
 * paragraph boxes. convert parses the markup with libxml2's HTML parser as the content of a body
 * and gathers every <style> element into a StyleSheet first. It then walks the tree in document
 * order, feeding a Builder that keeps a stack of inherited Style values, collapses whitespace,
 * buffers text and flushes it with the attributes of the style on top. An element's style is the
 * sheet's normal declarations, then its style attribute, then the sheet's !important ones. finish
 * trims trailing breaks and clamps ranges to the final text.
 */
#include "web/HTMLConverter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "foundation/Value.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "unicode/Utf8.h"

namespace {

std::string lower(std::string s) {
  // The unsigned char cast keeps bytes above 0x7F from reaching tolower as negative values.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The HTML whitespace set; unlike std::isspace it leaves out the vertical tab.
bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool validUtf8(const std::string& s) { return Utf8::valid(s); }

// Built once on first use; each entry is red, green and blue on a 0 to 255 scale, turned into a
// colour by parseColor's rgb helper.
const std::map<std::string, std::array<int, 3>>& namedColors() {
  static const std::map<std::string, std::array<int, 3>> table = {
      {"black", {0, 0, 0}},         {"white", {255, 255, 255}},   {"red", {255, 0, 0}},
      {"green", {0, 128, 0}},       {"blue", {0, 0, 255}},        {"yellow", {255, 255, 0}},
      {"gray", {128, 128, 128}},    {"grey", {128, 128, 128}},    {"silver", {192, 192, 192}},
      {"maroon", {128, 0, 0}},      {"purple", {128, 0, 128}},    {"fuchsia", {255, 0, 255}},
      {"magenta", {255, 0, 255}},   {"lime", {0, 255, 0}},        {"olive", {128, 128, 0}},
      {"navy", {0, 0, 128}},        {"teal", {0, 128, 128}},      {"aqua", {0, 255, 255}},
      {"cyan", {0, 255, 255}},      {"orange", {255, 165, 0}},    {"brown", {165, 42, 42}},
      {"pink", {255, 192, 203}},    {"gold", {255, 215, 0}},      {"darkgray", {169, 169, 169}},
      {"lightgray", {211, 211, 211}}, {"darkred", {139, 0, 0}},   {"darkgreen", {0, 100, 0}},
      {"darkblue", {0, 0, 139}}};
  return table;
}

// Elements whose content is never shown: what runs, embeds, asks for input or belongs to the
// document's head. The walk does not enter them.
bool isSkippedElement(const std::string& name) {
  static const char* names[] = {"script",  "style",    "title",  "textarea", "xmp",    "iframe",   "noembed",
                                "noframes", "template", "plaintext", "head", "object", "svg",      "math",
                                "select",  "canvas",   "video",  "audio",    "frameset", "applet", "embed"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}
// Elements without content; enter() passes over those it does not handle itself (it handles br,
// img and hr).
bool isVoidElement(const std::string& name) {
  static const char* names[] = {"br", "img", "hr", "meta", "link", "input", "area", "base", "col",
                                "embed", "param", "source", "track", "wbr", "frame", "keygen"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}
// Elements that begin on a new line and whose margins and paddings feed the paragraph boxes.
bool isBlockElement(const std::string& name) {
  static const char* names[] = {"p",  "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li",
                                "table", "tr", "blockquote", "pre", "section", "article", "header",
                                "footer", "center", "dl", "dt", "dd", "hr", "nav", "aside", "figure",
                                "figcaption", "form", "fieldset", "address", "main", "body", "html", "caption",
                                "listing"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

// The formatting at one level of the Builder's stack; enter() copies the parent's and changes what
// the element sets.
struct Style {
  std::string tag;
  double fontSize = 12;
  bool bold = false;
  bool underline = false;
  std::shared_ptr<UIColor> color;
  std::shared_ptr<UIColor> background;
  std::optional<NSTextAlignment> alignment;
  bool pre = false;
  bool hidden = false;
  // Inside a link: the index of the link in the output.
  int link = -1;
  // For lists: whether ordered, and the next number.
  bool ordered = false;
  // The next number an <li> of this <ol> gets; listMarker advances it.
  int counter = 0;
  // The page's boxes: `left` and `right` sum the margins and paddings of the enclosing blocks at
  // either side (inherited); `margin` and `padding` are the element's own (top, right, bottom,
  // left).
  double left = 0, right = 0;
  // Reset to zero for each element in enter(), so an element's own box reaches its children only
  // through left and right.
  std::array<double, 4> margin{}, padding{};
};

// A CSS length of a margin or padding: "0", "12px", "9pt", "1.5em"; "auto" and percentages
// (of a width not known here) count as 0; nullopt when unreadable.
std::optional<double> boxLength(const std::string& text, double fontSize) {
  if (text == "auto") return 0.0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // Rejects text with no leading number and infinite values, e.g. "large" or "1e999".
  if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
  // Whatever follows the number is the unit, so "12 px" with a blank is unreadable here.
  std::string unit(end);
  if (unit.empty() || unit == "px") return std::clamp(v, -4000.0, 4000.0);
  // E.g. 9pt gives 12 and 1.5em at a font size of 12 gives 18; every result is clamped to ±4000.
  if (unit == "pt") return std::clamp(v * 4 / 3, -4000.0, 4000.0);
  if (unit == "em" || unit == "rem") return std::clamp(v * fontSize, -4000.0, 4000.0);
  if (unit == "%") return 0.0;
  return std::nullopt;
}

// "margin" or "padding" with one to four lengths (top, right, bottom, left as CSS repeats them)
// into `sides`; a value with an unreadable length changes nothing.
void applyBoxShorthand(const std::string& value, double fontSize, std::array<double, 4>& sides) {
  std::vector<double> v;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && isHtmlSpace(value[i])) ++i;
    std::size_t from = i;
    while (i < value.size() && !isHtmlSpace(value[i])) ++i;
    if (i == from) break;
    auto length = boxLength(value.substr(from, i - from), fontSize);
    // One unreadable length drops the whole declaration, leaving `sides` unchanged.
    if (!length) return;
    v.push_back(*length);
  }
  // More than four lengths is not a valid shorthand and is ignored.
  if (v.empty() || v.size() > 4) return;
  // E.g. "10px 20px" becomes top 10, right 20, bottom 10, left 20; with three values the left
  // repeats the second.
  if (v.size() == 1) v = {v[0], v[0], v[0], v[0]};
  else if (v.size() == 2) v = {v[0], v[1], v[0], v[1]};
  else if (v.size() == 3) v = {v[0], v[1], v[2], v[1]};
  std::copy(v.begin(), v.end(), sides.begin());
}

// An element of the parsed tree, as the mapping reads it. The parser has already decoded
// character references in attribute values and lower-cased the names.
class Element {
 public:
  explicit Element(const xmlNode* node) : node_(node), name_(reinterpret_cast<const char*>(node->name)) {}
  const std::string& name() const { return name_; }
  // Presence only, so a bare attribute such as `hidden` counts.
  bool has(const char* key) const { return xmlHasProp(node_, reinterpret_cast<const xmlChar*>(key)) != nullptr; }
  std::string attribute(const char* key) const {
    // xmlGetProp returns a copy that is freed once read; a missing attribute gives an empty
    // string, the same as an empty value.
    xmlChar* value = xmlGetProp(node_, reinterpret_cast<const xmlChar*>(key));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
  }

 private:
  const xmlNode* node_;
  std::string name_;
};

std::optional<NSTextAlignment> alignmentNamed(const std::string& value) {
  if (value == "center") return NSTextAlignment::Center;
  if (value == "right") return NSTextAlignment::Right;
  if (value == "left") return NSTextAlignment::Left;
  if (value == "justify") return NSTextAlignment::Justified;
  return std::nullopt;
}

// Whether a property of a <style> sheet is taken: text-align and the box's margin and padding;
// every other property of a sheet stays unused.
bool isSheetProperty(const std::string& property) {
  static const char* names[] = {"text-align",   "margin",       "margin-top",    "margin-right",  "margin-bottom",
                                "margin-left",  "padding",      "padding-top",   "padding-right", "padding-bottom",
                                "padding-left"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return property == n; });
}

// The declarations the page's <style> sheets give elements. Only rules whose selectors are a
// single element (a tag, classes, an id or "*", e.g. "h1", "p.note", "#top") are read, and of
// their declarations only those isSheetProperty() takes.
class StyleSheet {
 public:
  // Appends a sheet's rules in source order, which apply() relies on to break ties; one call per
  // <style> element.
  void add(const std::string& css) {
    std::string text = withoutComments(css);
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t open = text.find('{', i);
      std::size_t semi = text.find(';', i);
      std::string prelude = trim(text.substr(i, (open == std::string::npos ? text.size() : open) - i));
      // An at-rule ended by a semicolon before any block is skipped up to that semicolon.
      if (!prelude.empty() && prelude[0] == '@' && semi < open) {  // "@import ...;"
        i = semi + 1;
        continue;
      }
      // Text after the last block is ignored.
      if (open == std::string::npos) return;
      // blockEnd counts nested braces, so an @media block with inner rules is skipped as one unit.
      std::size_t close = blockEnd(text, open);
      std::string block = text.substr(open + 1, close - open - 1);
      i = close + 1;
      if (prelude.empty() || prelude[0] == '@') continue;  // at-rules (@media...) are passed over
      auto declarations = declarationsIn(block);
      if (declarations.empty()) continue;
      std::size_t start = 0;
      // Splits the selector list at commas: "h1, p.note" gives two selectors that each get every
      // declaration. `<=` lets the last piece run, and a piece that does not parse is dropped
      // without affecting the others.
      while (start <= prelude.size()) {
        std::size_t comma = prelude.find(',', start);
        if (comma == std::string::npos) comma = prelude.size();
        Selector selector;
        if (parse(trim(prelude.substr(start, comma - start)), selector))
          for (const auto& d : declarations) rules_.push_back({selector, d});
        start = comma + 1;
      }
    }
  }

  // Hands the matching declarations to `use(property, value)` in the order they take effect (the
  // more specific later; of equal ones, the later in the sheet): `important` picks those marked
  // !important (they come after the element's own style attribute), else the others.
  template <typename Use>
  void apply(const Element& element, bool important, Use&& use) const {
    std::vector<const Rule*> matching;
    for (const auto& rule : rules_)
      if (rule.declaration.important == important && matches(rule.selector, element)) matching.push_back(&rule);
    // stable_sort keeps sheet order among equal specificities, so the later rule is applied later
    // and wins.
    std::stable_sort(matching.begin(), matching.end(), [](const Rule* a, const Rule* b) {
      return a->selector.specificity() < b->selector.specificity();
    });
    for (const Rule* rule : matching) use(rule->declaration.property, rule->declaration.value);
  }

 private:
  struct Selector {
    std::string tag;  // empty: any
    std::string id;
    std::vector<std::string> classes;
    // E.g. "#top" scores 10000, "p.note" 101 (one class, one tag) and "*" 0; an id outweighs up to
    // 99 classes.
    int specificity() const { return (id.empty() ? 0 : 10000) + static_cast<int>(classes.size()) * 100 + (tag.empty() ? 0 : 1); }
  };
  struct Declaration {
    std::string property;  // lower case
    std::string value;     // without "!important"
    bool important = false;
  };
  struct Rule {
    Selector selector;
    Declaration declaration;
  };

  // Each comment becomes one blank so tokens on either side stay apart; an unclosed comment runs
  // to the end.
  static std::string withoutComments(const std::string& css) {
    std::string out;
    std::size_t i = 0;
    while (i < css.size()) {
      std::size_t start = css.find("/*", i);
      if (start == std::string::npos) start = css.size();
      out.append(css, i, start - i);
      if (start == css.size()) break;
      std::size_t end = css.find("*/", start + 2);
      i = end == std::string::npos ? css.size() : end + 2;
      out += ' ';
    }
    return out;
  }

  // Index of the "}" that closes the block opened at `open` (the text's end when none does).
  static std::size_t blockEnd(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      // The brace at `open` brings depth to 1, so the first "}" that returns it to 0 closes this
      // block.
      if (text[i] == '}' && --depth == 0) return i;
    }
    return text.size();
  }

  // The taken declarations of a block, in its order.
  static std::vector<Declaration> declarationsIn(const std::string& block) {
    std::vector<Declaration> out;
    std::size_t start = 0;
    while (start <= block.size()) {
      std::size_t end = block.find(';', start);
      if (end == std::string::npos) end = block.size();
      std::string decl = block.substr(start, end - start);
      start = end + 1;
      std::size_t colon = decl.find(':');
      if (colon == std::string::npos) continue;
      // Property names are lower-cased; values keep their case.
      Declaration d{lower(trim(decl.substr(0, colon))), trim(decl.substr(colon + 1))};
      if (!isSheetProperty(d.property)) continue;
      // The marker is found case-insensitively and everything from it on is cut, e.g. "center
      // !IMPORTANT" becomes "center".
      if (auto bang = lower(d.value).find("!important"); bang != std::string::npos) {
        d.value = trim(d.value.substr(0, bang));
        d.important = true;
      }
      out.push_back(std::move(d));
    }
    return out;
  }

  static bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

  // Accepts an optional tag or "*" followed by any mix of .class and #id parts; anything else,
  // such as the blank in "div p" or ":hover", rejects the selector. A later #id replaces an
  // earlier one.
  static bool parse(const std::string& text, Selector& out) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '*') {
      ++i;
    } else {
      while (i < text.size() && nameChar(text[i])) ++i;
      // Tags are compared in lower case, as element names are; classes and ids keep their case.
      out.tag = lower(text.substr(0, i));
    }
    while (i < text.size()) {
      char kind = text[i++];
      std::size_t from = i;
      while (i < text.size() && nameChar(text[i])) ++i;
      if (i == from || (kind != '.' && kind != '#')) return false;
      std::string name = text.substr(from, i - from);
      if (kind == '.') out.classes.push_back(name);
      else out.id = name;
    }
    // An empty piece, such as after a trailing comma, is not a selector.
    return !text.empty();
  }

  static bool matches(const Selector& selector, const Element& element) {
    if (!selector.tag.empty() && selector.tag != element.name()) return false;
    // An element without an id reads as empty and so never matches a selector's id.
    if (!selector.id.empty() && selector.id != element.attribute("id")) return false;
    if (selector.classes.empty()) return true;
    std::vector<std::string> classes;
    std::string list = element.attribute("class");
    std::size_t i = 0;
    // Splits the class attribute at HTML whitespace; every class of the selector must be present.
    while (i < list.size()) {
      while (i < list.size() && isHtmlSpace(list[i])) ++i;
      std::size_t from = i;
      while (i < list.size() && !isHtmlSpace(list[i])) ++i;
      if (i > from) classes.push_back(list.substr(from, i - from));
    }
    for (const auto& c : selector.classes)
      if (std::find(classes.begin(), classes.end(), c) == classes.end()) return false;
    return true;
  }

  std::vector<Rule> rules_;
};

// Builds the styled text while the tree is walked: enter() at an element (true when its children
// are to be walked, and leave() is due after them), text() for its text, leave() at its end.
class Builder {
 public:
  // The root style takes the converter's base font size (12 when not positive) and base colour
  // (black when unset); base_ keeps that size for headings and <font size>.
  Builder(const HTMLConverter& options, HTMLContent& out, const StyleSheet& sheet) : out_(out), sheet_(sheet) {
    Style root;
    root.tag = "#root";
    root.fontSize = options.baseFontSize > 0 ? options.baseFontSize : 12;
    root.color = options.baseColor ? options.baseColor : UIColor::blackColor();
    base_ = root.fontSize;
    stack_.push_back(root);
  }

  void text(const std::string& s) {
    if (top().pre) {
      // Preformatted text keeps every character except carriage returns, and a paragraph starts
      // before the first non-newline character of each line.
      for (char c : s) {
        if (c == '\r') continue;
        if (atLineStart_ && c != '\n') startParagraph(top());
        buffer_ += c;
        atLineStart_ = c == '\n';
      }
      // A blank pending from before the preformatted text is dropped.
      pendingSpace_ = false;
      return;
    }
    for (char c : s) {
      // Outside pre, a run of whitespace collapses into one blank, written only before the next
      // visible character; whitespace at a line start is dropped.
      if (isHtmlSpace(c)) {
        if (!atLineStart_) pendingSpace_ = true;
        continue;
      }
      if (pendingSpace_) buffer_ += ' ';
      pendingSpace_ = false;
      if (atLineStart_) startParagraph(top());
      buffer_ += c;
      atLineStart_ = false;
    }
  }

  bool enter(const Element& element) {
    const std::string& name = element.name();
    if (name == "br") {
      newline();
      return false;
    }
    if (name == "img") {
      image(element);
      return false;
    }
    if (name == "hr") {
      ensureLineStart();
      return false;
    }
    // Other void elements and the skipped ones add nothing and are not walked.
    if (isVoidElement(name) || isSkippedElement(name)) return false;

    Style s = top();
    s.tag = name;
    // List state is per element, so a nested list does not continue its parent's count.
    s.ordered = false;
    s.counter = 0;
    if (name == "b" || name == "strong" || name == "th") s.bold = true;
    if (name == "u" || name == "ins") s.underline = true;
    if (name == "pre" || name == "listing") s.pre = true;
    if (name == "small" || name == "sub" || name == "sup") s.fontSize *= 0.83;
    if (name == "big") s.fontSize *= 1.2;
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      static const double scale[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
      // Headings scale from base_, not from the inherited size: <h2> with a base of 12 gets 18 and
      // is bold.
      s.fontSize = base_ * scale[name[1] - '1'];
      s.bold = true;
    }
    if (name == "center") s.alignment = NSTextAlignment::Center;
    if (name == "ol") s.ordered = true, s.counter = 1;
    if (name == "font") {
      if (auto c = HTMLConverter::parseColor(element.attribute("color"))) s.color = c;
      std::string size = trim(element.attribute("size"));
      // E.g. size="+2" with a base of 12 gives 18 (see fontTagSize).
      if (!size.empty()) s.fontSize = fontTagSize(size, s.fontSize);
    }
    const bool link = name == "a" && element.has("href");
    if (link) {
      s.color = UIColor::blueColor();
      s.underline = true;
    }
    std::string align = lower(trim(element.attribute("align")));
    if (align == "center") s.alignment = NSTextAlignment::Center;
    if (align == "right") s.alignment = NSTextAlignment::Right;
    if (align == "left") s.alignment = NSTextAlignment::Left;
    if (element.has("hidden")) s.hidden = true;
    s.margin = {};
    s.padding = {};
    // Each later source overrides the earlier; an !important in the style attribute is only
    // stripped, so the sheet's !important declarations still override it.
    auto use = [&](const std::string& property, const std::string& value) { applyDeclaration(property, value, s); };
    sheet_.apply(element, false, use);
    applyStyleAttribute(element.attribute("style"), s);
    sheet_.apply(element, true, use);

    const bool block = isBlockElement(name);
    if (block) ensureLineStart();
    // A hidden block still ends the current line, but neither it nor its content is walked, and
    // its box adds nothing.
    if (s.hidden) return false;
    if (block) {
      // E.g. a block with margin-left 10 and padding-left 5 inside one whose left is 20 gives its
      // paragraphs a left of 35.
      s.left += s.margin[3] + s.padding[3];
      s.right += s.margin[1] + s.padding[1];
      // Top margins and paddings accumulate into the space above the next paragraph; consecutive
      // blocks add rather than collapse.
      spaceAbove_ += s.margin[0] + s.padding[0];
    }
    if (link) {
      // The range starts empty; its location is set just after push and its length when the link's
      // style is popped.
      out_.links.push_back({{0, 0}, trim(element.attribute("href"))});
      s.link = static_cast<int>(out_.links.size()) - 1;
      if (pendingSpace_) {
        // The blank before a link belongs to the text before it.
        buffer_ += ' ';
        pendingSpace_ = false;
      }
    }
    if (name == "li") listMarker(s);
    // Table cells are separated by a blank rather than a line break.
    if ((name == "td" || name == "th") && !atLineStart_) pendingSpace_ = true;
    push(s);
    // push() flushed the buffer, so position() is exactly where the link's text begins.
    if (link) out_.links[s.link].range.location = position();
    return true;
  }

  void leave() {
    // A stray leave() never pops the root style.
    if (stack_.size() < 2) return;
    const bool block = isBlockElement(top().tag);
    // Bottom margins and paddings go into the space above whatever paragraph starts next.
    if (block) spaceAbove_ += top().margin[2] + top().padding[2];
    pop();
    if (block) ensureLineStart();
  }

  void finish() {
    while (stack_.size() > 1) pop();
    flush();
    out_.spaceAfter = std::max(0.0, spaceAbove_);
    // No trailing line breaks or blanks.
    const std::string& t = out_.text.string();
    std::size_t end = t.size();
    while (end > 0 && (t[end - 1] == '\n' || t[end - 1] == ' ')) --end;
    if (end < t.size()) {
      // Text lengths and ranges count UTF-16 units, so the kept byte prefix is converted before
      // trimming.
      std::size_t keep = utf16Length(std::string_view(t).substr(0, end));
      out_.text.replaceCharactersInRange({keep, out_.text.length() - keep}, "");
    }
    while (!out_.paragraphs.empty() && out_.paragraphs.back().location >= out_.text.length()) out_.paragraphs.pop_back();
    for (auto& link : out_.links) {
      // Links whose text was trimmed away collapse to an empty range at the end.
      if (link.range.location > out_.text.length()) link.range = {out_.text.length(), 0};
      link.range.length = std::min(link.range.length, out_.text.length() - link.range.location);
    }
  }

 private:
  const Style& top() const { return stack_.back(); }

  void push(const Style& s) {
    flush();
    stack_.push_back(s);
  }

  void pop() {
    flush();
    Style s = stack_.back();
    stack_.pop_back();
    // A link's range ends only when the style that opened it is popped; nested styles inside the
    // link carry the same index and pass through.
    if (s.link >= 0 && top().link != s.link) {
      auto& r = out_.links[s.link].range;
      r.length = position() - r.location;
    }
  }

  // Where a paragraph's content starts: its box, from the blocks it is in.
  void startParagraph(const Style& s) {
    // Negative margins can push these values below zero; they are floored at zero.
    out_.paragraphs.push_back({position(), std::max(0.0, s.left), std::max(0.0, s.right), std::max(0.0, spaceAbove_)});
    spaceAbove_ = 0;
  }

  void listMarker(const Style& s) {
    if (atLineStart_) startParagraph(s);
    // Searches from the innermost style outward for the nearest list: an <ol> numbers the item and
    // advances its counter, so the third item gets "3. ", while a <ul> or no list gives a bullet.
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].tag == "ol") {
        buffer_ += std::to_string(stack_[i].counter++) + ". ";
        atLineStart_ = false;
        return;
      }
      if (stack_[i].tag == "ul") break;
    }
    buffer_ += "\xE2\x80\xA2 ";  // bullet
    atLineStart_ = false;
  }

  void image(const Element& element) {
    // An image is inline: the pending blank goes before it, and the flush makes the text length
    // its exact offset.
    if (pendingSpace_) buffer_ += ' ';
    pendingSpace_ = false;
    flush();
    HTMLImage img;
    if (atLineStart_) startParagraph(top());
    img.location = out_.text.length();
    img.source = trim(element.attribute("src"));
    img.width = std::max(0.0, std::atof(element.attribute("width").c_str()));
    img.height = std::max(0.0, std::atof(element.attribute("height").c_str()));
    img.alt = element.attribute("alt");
    out_.images.push_back(img);
    // One placeholder stands in the text for the image at img.location; the flushes around it put
    // it in its own attribute run.
    buffer_ += HTMLConverter::kImagePlaceholder;
    atLineStart_ = false;
    flush();
  }

  // Maps the HTML font scale 1 to 7 to pixel sizes scaled by base_/16: "5" gives 24 × base_/16,
  // "+2" is 3+2 and so also 24, "-1" gives 13. Values out of range clamp to 1 or 7, and an
  // absolute size that reads as 0 keeps the current size.
  double fontTagSize(const std::string& size, double current) const {
    static const double px[] = {10, 13, 16, 18, 24, 32, 48};
    int n;
    if (size[0] == '+' || size[0] == '-') {
      n = 3 + std::atoi(size.c_str());
    } else {
      n = std::atoi(size.c_str());
      if (n == 0) return current;
    }
    n = std::clamp(n, 1, 7);
    return base_ * px[n - 1] / 16;
  }

  void applyStyleAttribute(const std::string& css, Style& s) const {
    std::size_t start = 0;
    while (start <= css.size()) {
      std::size_t end = css.find(';', start);
      if (end == std::string::npos) end = css.size();
      std::string decl = css.substr(start, end - start);
      start = end + 1;
      std::size_t colon = decl.find(':');
      if (colon == std::string::npos) continue;
      std::string value = trim(decl.substr(colon + 1));
      // Stripped like the sheet's marker, but the declaration is applied here whether or not it
      // carried it.
      if (auto bang = lower(value).find("!important"); bang != std::string::npos) value = trim(value.substr(0, bang));
      applyDeclaration(lower(trim(decl.substr(0, colon))), value, s);
    }
  }

  // One declaration, `property` in lower case and `value` without "!important".
  void applyDeclaration(const std::string& prop, const std::string& value, Style& s) const {
    const std::string lv = lower(value);
    if (prop == "color") {
      if (auto c = HTMLConverter::parseColor(value)) s.color = c;
    } else if (prop == "background-color" || prop == "background") {
      if (auto c = HTMLConverter::parseColor(value)) s.background = c;
    } else if (prop == "font-size") {
      if (auto size = HTMLConverter::parseFontSize(value, s.fontSize)) s.fontSize = *size;
    } else if (prop == "font-weight") {
      // Weights of 600 and above count as bold; any other value, including "normal", clears bold.
      s.bold = lv == "bold" || lv == "bolder" || std::atoi(lv.c_str()) >= 600;
    } else if (prop == "text-decoration" || prop == "text-decoration-line") {
      if (lv.find("underline") != std::string::npos) s.underline = true;
      // "none" clears an inherited underline; other values can only add one.
      if (lv == "none") s.underline = false;
    } else if (prop == "text-align") {
      if (auto a = alignmentNamed(lv)) s.alignment = a;
    } else if (prop == "display") {
      if (lv == "none") s.hidden = true;
    } else if (prop == "visibility") {
      if (lv == "hidden") s.hidden = true;
    } else if (prop == "margin" || prop == "padding") {
      // The value is the lower-cased one, so units such as "PX" are read too.
      applyBoxShorthand(lv, s.fontSize, prop == "margin" ? s.margin : s.padding);
    } else if (prop.rfind("margin-", 0) == 0 || prop.rfind("padding-", 0) == 0) {
      static const char* sides[] = {"top", "right", "bottom", "left"};
      const bool margin = prop[0] == 'm';
      // The side after the prefix, e.g. "margin-left" gives "left" and sets index 3; an unknown
      // side or an unreadable length changes nothing.
      const std::string side = prop.substr(margin ? 7 : 8);
      for (std::size_t i = 0; i < 4; ++i)
        if (side == sides[i])
          if (auto length = boxLength(lv, s.fontSize)) (margin ? s.margin : s.padding)[i] = *length;
    }
  }

  // In UTF-16 units: the flushed text plus what is still buffered.
  std::size_t position() const { return out_.text.length() + utf16Length(buffer_); }

  void newline() {
    buffer_ += '\n';
    atLineStart_ = true;
    pendingSpace_ = false;
  }

  void ensureLineStart() {
    if (!atLineStart_) newline();
    pendingSpace_ = false;
  }

  void flush() {
    if (buffer_.empty()) return;
    // All buffered text takes the style on top of the stack, which is why push and pop flush
    // before changing it.
    const Style& s = top();
    NSTextAttributes a;
    a.font = s.bold ? UIFont::boldSystemFontOfSize(s.fontSize) : UIFont::systemFontOfSize(s.fontSize);
    a.foregroundColor = s.color;
    a.backgroundColor = s.background;
    if (s.underline) a.underline = true;
    // Alignment is written only when some element set it; otherwise the run has no paragraph
    // style.
    if (s.alignment) {
      auto p = std::make_shared<NSParagraphStyle>();
      p->alignment = *s.alignment;
      a.paragraphStyle = p;
    }
    out_.text.appendString(buffer_, a);
    buffer_.clear();
  }

  HTMLContent& out_;
  const StyleSheet& sheet_;
  std::vector<Style> stack_;
  std::string buffer_;
  double base_ = 12;
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
  // The margins and paddings met since the last paragraph started: the space above the next.
  double spaceAbove_ = 0;
};

std::string textOf(const xmlNode* node) {
  // The concatenated text of the node's descendants, copied and then freed.
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return {};
  std::string out(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return out;
}

// Walks the tree without recursion (nesting depth is the document's to choose), in document
// order: text and elements go to the builder; comments, processing instructions and everything
// the builder does not enter are passed over.
void walk(const xmlDoc* doc, Builder& builder, HTMLContent& out) {
  const xmlNode* node = doc->children;
  while (node) {
    bool descend = false;
    if (node->type == XML_ELEMENT_NODE) {
      Element element(node);
      // The first <title> with text gives the title; it is read here because enter() does not walk
      // title elements.
      if (element.name() == "title" && out.title.empty()) out.title = trim(textOf(node));
      if (builder.enter(element)) {
        // An entered element with no children is closed at once, so each enter() that returned
        // true gets exactly one leave().
        if (node->children) descend = true;
        else builder.leave();
      }
    } else if (node->type == XML_TEXT_NODE && node->content) {
      builder.text(reinterpret_cast<const char*>(node->content));
    }
    if (descend) {
      node = node->children;
      continue;
    }
    // Climbing out of finished elements closes each of them; reaching a node that is not an
    // element, the document, ends the walk.
    while (node && !node->next) {
      node = node->parent;
      if (!node || node->type != XML_ELEMENT_NODE) return;
      builder.leave();
    }
    if (node) node = node->next;
  }
}

// The text of every <style> element of the document, in document order.
void collectStyleSheets(const xmlDoc* doc, StyleSheet& sheet) {
  const xmlNode* node = doc->children;
  while (node) {
    // Style elements are found anywhere, including in parts the walk skips such as <head>; their
    // own children are not searched.
    if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("style")) == 0) {
      sheet.add(textOf(node));
    } else if (node->children) {
      node = node->children;
      continue;
    }
    while (node && !node->next) {
      node = node->parent;
      if (!node || node->type != XML_ELEMENT_NODE) return;
    }
    if (node) node = node->next;
  }
}

}  // namespace

std::shared_ptr<UIColor> HTMLConverter::parseColor(const std::string& raw) {
  std::string t = lower(trim(raw));
  if (t.empty()) return nullptr;
  if (t == "transparent") return UIColor::clearColor();
  // Components are clamped, so "rgb(300, -5, 0)" reads as 255, 0, 0.
  auto rgb = [](double r, double g, double b, double a = 1) {
    return UIColor::colorWithRed(std::clamp(r, 0.0, 255.0) / 255, std::clamp(g, 0.0, 255.0) / 255,
                                 std::clamp(b, 0.0, 255.0) / 255, std::clamp(a, 0.0, 1.0));
  };
  if (t[0] == '#') {
    std::string h = t.substr(1);
    if (!std::all_of(h.begin(), h.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return nullptr;
    auto hexAt = [&](std::size_t pos, std::size_t len) { return static_cast<double>(std::strtol(h.substr(pos, len).c_str(), nullptr, 16)); };
    // Short hex repeats each digit: "#f80" gives 15×17 = 255, 8×17 = 136 and 0.
    if (h.size() == 3) return rgb(hexAt(0, 1) * 17, hexAt(1, 1) * 17, hexAt(2, 1) * 17);
    if (h.size() == 6) return rgb(hexAt(0, 2), hexAt(2, 2), hexAt(4, 2));
    // The fourth pair is alpha on 0 to 255, e.g. "#ff000080" gives alpha 128/255, about 0.5.
    if (h.size() == 8) return rgb(hexAt(0, 2), hexAt(2, 2), hexAt(4, 2), hexAt(6, 2) / 255);
    return nullptr;
  }
  // Matches rgb and rgba alike; the parts may be separated by commas, blanks or a slash.
  if (t.rfind("rgb", 0) == 0) {
    auto open = t.find('('), close = t.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return nullptr;
    std::vector<double> parts;
    std::string inner = t.substr(open + 1, close - open - 1);
    std::size_t p = 0;
    while (p <= inner.size()) {
      std::size_t q = inner.find_first_of(", /", p);
      if (q == std::string::npos) q = inner.size();
      std::string piece = trim(inner.substr(p, q - p));
      p = q + 1;
      // Empty pieces from adjacent separators, as in ", ", are skipped.
      if (piece.empty()) continue;
      double v = std::atof(piece.c_str());
      // Percentages scale the first three parts to 0 to 255 and the fourth to 0 to 1, e.g.
      // "rgb(50%, 0, 0)" gives red 127.5.
      if (piece.back() == '%') v = parts.size() < 3 ? v * 255 / 100 : v / 100;
      parts.push_back(v);
    }
    if (parts.size() == 3) return rgb(parts[0], parts[1], parts[2]);
    if (parts.size() == 4) return rgb(parts[0], parts[1], parts[2], parts[3]);
    return nullptr;
  }
  auto it = namedColors().find(t);
  // An unknown name gives null, so the caller keeps the colour it had.
  if (it == namedColors().end()) return nullptr;
  return rgb(it->second[0], it->second[1], it->second[2]);
}

std::optional<double> HTMLConverter::parseFontSize(const std::string& raw, double current) {
  std::string t = lower(trim(raw));
  if (t.empty()) return std::nullopt;
  // Keywords are fractions of 16 pixels, e.g. "large" is 18; "smaller" and "larger" scale the
  // current size by 0.83 and 1.2.
  static const std::map<std::string, double> keywords = {
      {"xx-small", 9.0 / 16}, {"x-small", 10.0 / 16}, {"small", 13.0 / 16}, {"medium", 1.0},
      {"large", 18.0 / 16},   {"x-large", 24.0 / 16}, {"xx-large", 32.0 / 16}};
  double size;
  if (auto it = keywords.find(t); it != keywords.end()) {
    size = 16 * it->second;
  } else if (t == "smaller") {
    size = current * 0.83;
  } else if (t == "larger") {
    size = current * 1.2;
  } else {
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // Zero and negative sizes are refused, e.g. "0px".
    if (end == t.c_str() || !std::isfinite(v) || v <= 0) return std::nullopt;
    // Unlike box lengths, a blank between number and unit is allowed here, so "12 px" is 12.
    std::string unit = trim(std::string(end));
    if (unit.empty() || unit == "px") size = v;
    else if (unit == "pt") size = v * 4 / 3;
    else if (unit == "em" || unit == "rem") size = v * current;
    else if (unit == "%") size = v * current / 100;
    else return std::nullopt;
  }
  // E.g. "150%" of 12 gives 18 and "9pt" gives 12; the result stays within 1 to 400.
  return std::clamp(size, 1.0, 400.0);
}

std::optional<NSAttributedString> HTMLConverter::attributedStringFromHTML(const std::string& html, double baseFontSize) {
  HTMLConverter converter;
  converter.baseFontSize = baseFontSize;
  auto content = converter.convert(html);
  // Ill-formed UTF-8 gives nullopt here as well.
  if (!content) return std::nullopt;
  return content->text;
}

std::optional<HTMLContent> HTMLConverter::convert(const std::string& html) const {
  // Ill-formed UTF-8 is refused outright rather than mended.
  if (!validUtf8(html)) return std::nullopt;
  static std::once_flag parserReady;
  // libxml2's global state is initialised once per process, by whichever call converts first.
  std::call_once(parserReady, [] { xmlInitParser(); });
  HTMLContent out;
  StyleSheet sheet;
  Builder builder(*this, out, sheet);
  // The markup is read as the content of a page's body: what is shown of a whole page is there
  // too, and a fragment that starts with a stray "<" keeps it (before any element the parser
  // would drop it).
  const std::string body = "<body>" + html;
  // Empty input skips parsing, and the length check keeps the size within the int htmlReadMemory
  // takes; in both cases finish() still runs and empty content is returned.
  if (!html.empty() && body.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    // The bytes are UTF-8 whatever a <meta> in them says; nothing is fetched; malformed markup is
    // mended the way the parser does it, silently. The parser's limits stay: past 256 levels of
    // nesting it stops, so no markup can make it work without bound.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT;
    xmlDoc* doc = htmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, "UTF-8", options);
    // A null document also gives empty content rather than a failure.
    if (doc) {
      // The sheet is complete before the walk, so a <style> placed after an element still styles
      // it.
      collectStyleSheets(doc, sheet);
      walk(doc, builder, out);
      xmlFreeDoc(doc);
    }
  }
  // Runs even without a parse, so the root's buffered state is flushed and the output trimmed.
  builder.finish();
  return out;
}
