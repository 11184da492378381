#include "web/HTMLConverter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "foundation/Value.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool validUtf8(const std::string& s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= n) return false;
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string utf8Of(std::uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

const std::map<std::string, std::uint32_t>& namedEntities() {
  static const std::map<std::string, std::uint32_t> table = {
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
      {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
      {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
      {"rdquo", 0x201D}, {"middot", 0xB7},  {"bull", 0x2022},  {"times", 0xD7},   {"divide", 0xF7},
      {"laquo", 0xAB},   {"raquo", 0xBB},   {"deg", 0xB0},     {"plusmn", 0xB1},  {"yen", 0xA5},
      {"euro", 0x20AC},  {"pound", 0xA3},   {"cent", 0xA2},    {"sect", 0xA7},    {"para", 0xB6},
      {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009}};
  return table;
}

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

// Elements whose content is never shown (and, for the raw-text ones, never parsed).
bool isRawTextElement(const std::string& name) {
  return name == "script" || name == "style" || name == "title" || name == "textarea" || name == "xmp" ||
         name == "iframe" || name == "noembed" || name == "noframes" || name == "template" || name == "plaintext";
}
bool isDroppedElement(const std::string& name) {
  return name == "head" || name == "object" || name == "svg" || name == "math" || name == "select" ||
         name == "canvas" || name == "video" || name == "audio" || name == "frameset" || name == "applet";
}
bool isVoidElement(const std::string& name) {
  static const char* names[] = {"br", "img", "hr", "meta", "link", "input", "area", "base", "col",
                                "embed", "param", "source", "track", "wbr", "frame", "keygen"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}
bool isBlockElement(const std::string& name) {
  static const char* names[] = {"p",  "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li",
                                "table", "tr", "blockquote", "pre", "section", "article", "header",
                                "footer", "center", "dl", "dt", "dd", "hr", "nav", "aside", "figure",
                                "figcaption", "form", "fieldset", "address", "main", "body", "html", "caption"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}
// A new one of these closes an open paragraph.
bool closesParagraph(const std::string& name) {
  return isBlockElement(name) && name != "body" && name != "html" && name != "li" && name != "dt" && name != "dd" &&
         name != "tr" && name != "caption";
}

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
  int counter = 0;
};

struct Tag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool selfClosing = false;
  std::string attribute(const std::string& key) const {
    for (auto& [k, v] : attributes)
      if (k == key) return v;
    return {};
  }
  bool has(const std::string& key) const {
    return std::any_of(attributes.begin(), attributes.end(), [&](auto& a) { return a.first == key; });
  }
};

class Builder {
 public:
  Builder(const HTMLConverter& options, HTMLContent& out) : out_(out) {
    Style root;
    root.tag = "#root";
    root.fontSize = options.baseFontSize > 0 ? options.baseFontSize : 12;
    root.color = options.baseColor ? options.baseColor : UIColor::blackColor();
    base_ = root.fontSize;
    stack_.push_back(root);
  }

  void text(const std::string& raw) {
    if (top().hidden) return;
    std::string s = HTMLConverter::decodeEntities(raw);
    if (top().pre) {
      for (char c : s) {
        if (c == '\r') continue;
        buffer_ += c;
        atLineStart_ = c == '\n';
      }
      pendingSpace_ = false;
      return;
    }
    for (char c : s) {
      if (isHtmlSpace(c)) {
        if (!atLineStart_) pendingSpace_ = true;
        continue;
      }
      if (pendingSpace_) buffer_ += ' ';
      pendingSpace_ = false;
      buffer_ += c;
      atLineStart_ = false;
    }
  }

  void open(const Tag& tag) {
    const std::string& name = tag.name;
    if (name == "br") {
      if (!top().hidden) newline();
      return;
    }
    if (closesParagraph(name)) closeOpen("p", /*stopAtBlock=*/true);
    if (name == "li") closeOpenListItem();
    if (name == "img") {
      image(tag);
      return;
    }
    if (name == "hr") {
      ensureLineStart();
      return;
    }
    if (isVoidElement(name)) return;

    Style s = top();
    s.tag = name;
    s.ordered = false;
    s.counter = 0;
    if (name == "b" || name == "strong" || name == "th") s.bold = true;
    if (name == "u" || name == "ins") s.underline = true;
    if (name == "pre" || name == "listing") s.pre = true;
    if (name == "small" || name == "sub" || name == "sup") s.fontSize *= 0.83;
    if (name == "big") s.fontSize *= 1.2;
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      static const double scale[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
      s.fontSize = base_ * scale[name[1] - '1'];
      s.bold = true;
    }
    if (name == "center") s.alignment = NSTextAlignment::Center;
    if (name == "ol") s.ordered = true, s.counter = 1;
    if (isDroppedElement(name)) s.hidden = true;
    if (name == "font") {
      if (auto c = HTMLConverter::parseColor(tag.attribute("color"))) s.color = c;
      std::string size = trim(tag.attribute("size"));
      if (!size.empty()) s.fontSize = fontTagSize(size, s.fontSize);
    }
    if (name == "a" && tag.has("href")) {
      out_.links.push_back({{0, 0}, HTMLConverter::decodeEntities(trim(tag.attribute("href")))});
      s.link = static_cast<int>(out_.links.size()) - 1;
      s.color = UIColor::blueColor();
      s.underline = true;
    }
    std::string align = lower(trim(tag.attribute("align")));
    if (align == "center") s.alignment = NSTextAlignment::Center;
    if (align == "right") s.alignment = NSTextAlignment::Right;
    if (align == "left") s.alignment = NSTextAlignment::Left;
    if (tag.has("hidden")) s.hidden = true;
    applyStyleAttribute(tag.attribute("style"), s);

    if (isBlockElement(name)) ensureLineStart();
    if (s.link >= 0 && pendingSpace_ && !top().hidden) {
      // The blank before a link belongs to the text before it.
      buffer_ += ' ';
      pendingSpace_ = false;
    }
    if (name == "li" && !s.hidden) listMarker();
    if ((name == "td" || name == "th") && !atLineStart_) pendingSpace_ = true;
    push(s);
    if (s.link >= 0 && (stack_.size() < 2 || stack_[stack_.size() - 2].link != s.link))
      out_.links[s.link].range.location = position();
  }

  void close(const std::string& name) {
    if (name == "br") {
      if (!top().hidden) newline();
      return;
    }
    if (name == "p" && !hasOpen("p")) {
      // A stray </p> still ends a paragraph.
      ensureLineStart();
      return;
    }
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].tag != name) continue;
      while (stack_.size() > i) pop();
      if (isBlockElement(name)) ensureLineStart();
      return;
    }
  }

  void finish() {
    while (stack_.size() > 1) pop();
    flush();
    // No trailing line breaks or blanks.
    const std::string& t = out_.text.string();
    std::size_t end = t.size();
    while (end > 0 && (t[end - 1] == '\n' || t[end - 1] == ' ')) --end;
    if (end < t.size()) {
      std::size_t keep = utf16Length(std::string_view(t).substr(0, end));
      out_.text.replaceCharactersInRange({keep, out_.text.length() - keep}, "");
    }
    for (auto& link : out_.links) {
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
    if (s.link >= 0 && top().link != s.link) {
      auto& r = out_.links[s.link].range;
      r.length = position() - r.location;
    }
  }

  bool hasOpen(const std::string& name) const {
    return std::any_of(stack_.begin() + 1, stack_.end(), [&](const Style& s) { return s.tag == name; });
  }

  // Closes an open element of that name, not looking past a table cell or list.
  void closeOpen(const std::string& name, bool stopAtBlock) {
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].tag == name) {
        while (stack_.size() > i) pop();
        ensureLineStart();
        return;
      }
      if (stopAtBlock && (stack_[i].tag == "td" || stack_[i].tag == "th" || stack_[i].tag == "li" ||
                          stack_[i].tag == "div" || stack_[i].tag == "blockquote"))
        return;
    }
  }

  void closeOpenListItem() {
    for (std::size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].tag == "ul" || stack_[i].tag == "ol") return;
      if (stack_[i].tag == "li") {
        while (stack_.size() > i) pop();
        ensureLineStart();
        return;
      }
    }
  }

  void listMarker() {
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

  void image(const Tag& tag) {
    if (top().hidden) return;
    std::string src = HTMLConverter::decodeEntities(trim(tag.attribute("src")));
    if (pendingSpace_) buffer_ += ' ';
    pendingSpace_ = false;
    flush();
    HTMLImage img;
    img.location = out_.text.length();
    img.source = src;
    img.width = std::max(0.0, std::atof(tag.attribute("width").c_str()));
    img.height = std::max(0.0, std::atof(tag.attribute("height").c_str()));
    img.alt = HTMLConverter::decodeEntities(tag.attribute("alt"));
    out_.images.push_back(img);
    buffer_ += HTMLConverter::kImagePlaceholder;
    atLineStart_ = false;
    flush();
  }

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
      std::string prop = lower(trim(decl.substr(0, colon)));
      std::string value = trim(decl.substr(colon + 1));
      std::string lv = lower(value);
      if (auto bang = lv.find("!important"); bang != std::string::npos) {
        lv = trim(lv.substr(0, bang));
        value = trim(value.substr(0, bang));
      }
      if (prop == "color") {
        if (auto c = HTMLConverter::parseColor(value)) s.color = c;
      } else if (prop == "background-color" || prop == "background") {
        if (auto c = HTMLConverter::parseColor(value)) s.background = c;
      } else if (prop == "font-size") {
        if (auto size = HTMLConverter::parseFontSize(value, s.fontSize)) s.fontSize = *size;
      } else if (prop == "font-weight") {
        s.bold = lv == "bold" || lv == "bolder" || std::atoi(lv.c_str()) >= 600;
      } else if (prop == "text-decoration" || prop == "text-decoration-line") {
        if (lv.find("underline") != std::string::npos) s.underline = true;
        if (lv == "none") s.underline = false;
      } else if (prop == "text-align") {
        if (lv == "center") s.alignment = NSTextAlignment::Center;
        if (lv == "right") s.alignment = NSTextAlignment::Right;
        if (lv == "left") s.alignment = NSTextAlignment::Left;
        if (lv == "justify") s.alignment = NSTextAlignment::Justified;
      } else if (prop == "display") {
        if (lv == "none") s.hidden = true;
      } else if (prop == "visibility") {
        if (lv == "hidden") s.hidden = true;
      }
    }
  }

  std::size_t position() const { return out_.text.length() + utf16Length(buffer_); }

  void newline() {
    buffer_ += '\n';
    atLineStart_ = true;
    pendingSpace_ = false;
  }

  void ensureLineStart() {
    if (top().hidden) return;
    if (!atLineStart_) newline();
    pendingSpace_ = false;
  }

  void flush() {
    if (buffer_.empty()) return;
    const Style& s = top();
    NSTextAttributes a;
    a.font = s.bold ? UIFont::boldSystemFontOfSize(s.fontSize) : UIFont::systemFontOfSize(s.fontSize);
    a.foregroundColor = s.color;
    a.backgroundColor = s.background;
    if (s.underline) a.underline = true;
    if (s.alignment) {
      auto p = std::make_shared<NSParagraphStyle>();
      p->alignment = *s.alignment;
      a.paragraphStyle = p;
    }
    out_.text.appendString(buffer_, a);
    buffer_.clear();
  }

  HTMLContent& out_;
  std::vector<Style> stack_;
  std::string buffer_;
  double base_ = 12;
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
};

// Reads a tag starting at s[i] == '<' (an opening or closing tag). Returns the index after '>'.
std::size_t readTag(const std::string& s, std::size_t i, Tag& tag, bool& closing) {
  std::size_t n = s.size();
  ++i;
  closing = false;
  if (i < n && s[i] == '/') closing = true, ++i;
  std::size_t nameStart = i;
  while (i < n && !isHtmlSpace(s[i]) && s[i] != '>' && s[i] != '/') ++i;
  tag.name = lower(s.substr(nameStart, i - nameStart));
  while (i < n) {
    while (i < n && (isHtmlSpace(s[i]) || s[i] == '/')) {
      if (s[i] == '/' && i + 1 < n && s[i + 1] == '>') tag.selfClosing = true;
      ++i;
    }
    if (i >= n || s[i] == '>') break;
    std::size_t keyStart = i;
    while (i < n && !isHtmlSpace(s[i]) && s[i] != '>' && s[i] != '=' && s[i] != '/') ++i;
    std::string key = lower(s.substr(keyStart, i - keyStart));
    while (i < n && isHtmlSpace(s[i])) ++i;
    std::string value;
    if (i < n && s[i] == '=') {
      ++i;
      while (i < n && isHtmlSpace(s[i])) ++i;
      if (i < n && (s[i] == '"' || s[i] == '\'')) {
        char q = s[i++];
        std::size_t vs = i;
        while (i < n && s[i] != q) ++i;
        value = s.substr(vs, i - vs);
        if (i < n) ++i;
      } else {
        std::size_t vs = i;
        while (i < n && !isHtmlSpace(s[i]) && s[i] != '>') ++i;
        value = s.substr(vs, i - vs);
      }
    }
    if (!key.empty()) tag.attributes.emplace_back(key, HTMLConverter::decodeEntities(value));
  }
  return i < n ? i + 1 : n;
}

// Finds "</name" (any case) from `from`; returns npos when absent.
std::size_t findClosing(const std::string& s, std::size_t from, const std::string& name) {
  std::string needle = "</" + name;
  for (std::size_t i = from; i + needle.size() <= s.size(); ++i) {
    if (s[i] != '<') continue;
    bool match = true;
    for (std::size_t k = 0; k < needle.size() && match; ++k)
      match = std::tolower(static_cast<unsigned char>(s[i + k])) == needle[k];
    if (match) {
      std::size_t after = i + needle.size();
      if (after >= s.size() || isHtmlSpace(s[after]) || s[after] == '>' || s[after] == '/') return i;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string HTMLConverter::decodeEntities(const std::string& text) {
  if (text.find('&') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0, n = text.size();
  while (i < n) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    std::size_t j = i + 1;
    if (j < n && text[j] == '#') {
      ++j;
      bool hex = j < n && (text[j] == 'x' || text[j] == 'X');
      if (hex) ++j;
      std::size_t digitsStart = j;
      std::uint64_t cp = 0;
      while (j < n && (hex ? std::isxdigit(static_cast<unsigned char>(text[j])) : std::isdigit(static_cast<unsigned char>(text[j])))) {
        int d = std::isdigit(static_cast<unsigned char>(text[j])) ? text[j] - '0' : std::tolower(text[j]) - 'a' + 10;
        cp = std::min<std::uint64_t>(cp * (hex ? 16 : 10) + d, 0x110000);
        ++j;
      }
      if (j == digitsStart) {
        out += text[i++];
        continue;
      }
      if (j < n && text[j] == ';') ++j;
      out += utf8Of(static_cast<std::uint32_t>(cp));
      i = j;
      continue;
    }
    std::size_t nameStart = j;
    while (j < n && std::isalnum(static_cast<unsigned char>(text[j])) && j - nameStart < 10) ++j;
    if (j < n && text[j] == ';') {
      auto it = namedEntities().find(text.substr(nameStart, j - nameStart));
      if (it != namedEntities().end()) {
        out += utf8Of(it->second);
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::shared_ptr<UIColor> HTMLConverter::parseColor(const std::string& raw) {
  std::string t = lower(trim(raw));
  if (t.empty()) return nullptr;
  if (t == "transparent") return UIColor::clearColor();
  auto rgb = [](double r, double g, double b, double a = 1) {
    return UIColor::colorWithRed(std::clamp(r, 0.0, 255.0) / 255, std::clamp(g, 0.0, 255.0) / 255,
                                 std::clamp(b, 0.0, 255.0) / 255, std::clamp(a, 0.0, 1.0));
  };
  if (t[0] == '#') {
    std::string h = t.substr(1);
    if (!std::all_of(h.begin(), h.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return nullptr;
    auto hexAt = [&](std::size_t pos, std::size_t len) { return static_cast<double>(std::strtol(h.substr(pos, len).c_str(), nullptr, 16)); };
    if (h.size() == 3) return rgb(hexAt(0, 1) * 17, hexAt(1, 1) * 17, hexAt(2, 1) * 17);
    if (h.size() == 6) return rgb(hexAt(0, 2), hexAt(2, 2), hexAt(4, 2));
    if (h.size() == 8) return rgb(hexAt(0, 2), hexAt(2, 2), hexAt(4, 2), hexAt(6, 2) / 255);
    return nullptr;
  }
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
      if (piece.empty()) continue;
      double v = std::atof(piece.c_str());
      if (piece.back() == '%') v = parts.size() < 3 ? v * 255 / 100 : v / 100;
      parts.push_back(v);
    }
    if (parts.size() == 3) return rgb(parts[0], parts[1], parts[2]);
    if (parts.size() == 4) return rgb(parts[0], parts[1], parts[2], parts[3]);
    return nullptr;
  }
  auto it = namedColors().find(t);
  if (it == namedColors().end()) return nullptr;
  return rgb(it->second[0], it->second[1], it->second[2]);
}

std::optional<double> HTMLConverter::parseFontSize(const std::string& raw, double current) {
  std::string t = lower(trim(raw));
  if (t.empty()) return std::nullopt;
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
    if (end == t.c_str() || !std::isfinite(v) || v <= 0) return std::nullopt;
    std::string unit = trim(std::string(end));
    if (unit.empty() || unit == "px") size = v;
    else if (unit == "pt") size = v * 4 / 3;
    else if (unit == "em" || unit == "rem") size = v * current;
    else if (unit == "%") size = v * current / 100;
    else return std::nullopt;
  }
  return std::clamp(size, 1.0, 400.0);
}

std::optional<NSAttributedString> HTMLConverter::attributedStringFromHTML(const std::string& html, double baseFontSize) {
  HTMLConverter converter;
  converter.baseFontSize = baseFontSize;
  auto content = converter.convert(html);
  if (!content) return std::nullopt;
  return content->text;
}

std::optional<HTMLContent> HTMLConverter::convert(const std::string& html) const {
  if (!validUtf8(html)) return std::nullopt;
  HTMLContent out;
  Builder builder(*this, out);
  const std::string& s = html;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    if (s[i] != '<') {
      std::size_t next = s.find('<', i);
      if (next == std::string::npos) next = n;
      builder.text(s.substr(i, next - i));
      i = next;
      continue;
    }
    if (s.compare(i, 4, "<!--") == 0) {
      std::size_t end = s.find("-->", i + 4);
      i = end == std::string::npos ? n : end + 3;
      continue;
    }
    if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
      std::size_t end = s.find('>', i);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    bool tagStart = i + 1 < n && (std::isalpha(static_cast<unsigned char>(s[i + 1])) ||
                                  (s[i + 1] == '/' && i + 2 < n && std::isalpha(static_cast<unsigned char>(s[i + 2]))));
    if (!tagStart) {
      builder.text("<");
      ++i;
      continue;
    }
    Tag tag;
    bool closing = false;
    i = readTag(s, i, tag, closing);
    if (closing) {
      builder.close(tag.name);
      continue;
    }
    if (isRawTextElement(tag.name)) {
      std::size_t end = findClosing(s, i, tag.name);
      std::size_t contentEnd = end == std::string::npos ? n : end;
      if (tag.name == "title" && out.title.empty()) out.title = trim(decodeEntities(s.substr(i, contentEnd - i)));
      if (end == std::string::npos) {
        i = n;
      } else {
        std::size_t gt = s.find('>', end);
        i = gt == std::string::npos ? n : gt + 1;
      }
      continue;
    }
    builder.open(tag);
    if (tag.selfClosing && !isVoidElement(tag.name)) builder.close(tag.name);
  }
  builder.finish();
  return out;
}
