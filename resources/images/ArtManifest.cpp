/*
 * Turns manifest lines into ArtSpec values. Each line is split into words, then read as a name, a
 * size and either the older form (a '#' colour and a caption) or an optional kind followed by free
 * words such as colours, flags, styles, key=value pairs, a quoted text and a frame number. When no
 * kind is named, guess works out the kind, and often a style, glyph or colour, from the name's
 * words and the picture's shape. Colours come from the palette or from hex. Older colours are
 * moved onto the palette by hue. The lookup tables are function-local statics, built on their
 * first call and shared by all later ones.
 */
#include "ArtManifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace {

// The palette is built once and returned by reference. The hex lambda takes bits 16–23 as red,
// 8–15 as green and 0–7 as blue, scales each to 0..1, and sets alpha to 1 unless told otherwise,
// so "clear" is the only colour with alpha 0.
const std::map<std::string, ArtColour>& palette() {
  auto hex = [](std::uint32_t v, double a = 1) {
    return ArtColour{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
  };
  // A children's palette: sky, grass and sun, a few warm accents, soft paper tones and two inks.
  static const std::map<std::string, ArtColour> colours{
      {"sky", hex(0x4AAEF2)},    {"sea", hex(0x26BFB5)},   {"grass", hex(0x6CC24A)}, {"leaf", hex(0x3E9E4A)},
      {"sun", hex(0xFFC43D)},    {"orange", hex(0xFF9838)}, {"coral", hex(0xFF6B6B)}, {"berry", hex(0xF0679A)},
      {"grape", hex(0x9479E0)},  {"sand", hex(0xF4E2BE)},  {"cream", hex(0xFFF7E6)}, {"paper", hex(0xFFFDF8)},
      {"cloud", hex(0xEEF4FA)},  {"slate", hex(0x6B7F8E)}, {"ink", hex(0x34495E)},   {"white", hex(0xFFFFFF)},
      {"night", hex(0x1F2A33)},  {"clear", hex(0xFFFFFF, 0)},
  };
  return colours;
}

// Every glyph name that glyphForWords or guess hands out is a key here, and icon= words are
// checked against this table too. "picture" and "picture-o" map to the same code point.
const std::map<std::string, char32_t>& glyphs() {
  // Code points of the packaged icon font, by the names the manifest uses.
  static const std::map<std::string, char32_t> table{
      {"eye", 0xf06e},          {"eye-slash", 0xf070},      {"camera", 0xf030},       {"microphone", 0xf130},
      {"volume-up", 0xf028},    {"volume-off", 0xf026},     {"play", 0xf04b},         {"pause", 0xf04c},
      {"stop", 0xf04d},         {"play-circle", 0xf144},    {"star", 0xf005},         {"star-o", 0xf006},
      {"star-half-o", 0xf123},  {"check", 0xf00c},          {"times", 0xf00d},        {"check-circle", 0xf058},
      {"times-circle", 0xf057}, {"chevron-left", 0xf053},   {"chevron-right", 0xf054}, {"chevron-down", 0xf078},
      {"chevron-up", 0xf077},   {"caret-down", 0xf0d7},     {"plus", 0xf067},         {"bars", 0xf0c9},
      {"ellipsis-h", 0xf141},   {"question-circle", 0xf059}, {"user", 0xf007},        {"mobile", 0xf10b},
      {"lock", 0xf023},         {"qrcode", 0xf029},         {"search", 0xf002},       {"qq", 0xf1d6},
      {"weixin", 0xf1d7},       {"paper-plane", 0xf1d8},    {"music", 0xf001},        {"bar-chart", 0xf080},
      {"book", 0xf02d},         {"list-ol", 0xf0cb},        {"list", 0xf03a},         {"clock", 0xf017},
      {"video-camera", 0xf03d}, {"film", 0xf008},           {"picture", 0xf03e},      {"pencil", 0xf040},
      {"trophy", 0xf091},       {"smile", 0xf118},          {"cog", 0xf013},          {"sign-out", 0xf08b},
      {"users", 0xf0c0},        {"graduation-cap", 0xf19d}, {"puzzle-piece", 0xf12e}, {"spinner", 0xf110},
      {"circle", 0xf111},       {"circle-o", 0xf10c},       {"dot-circle-o", 0xf192}, {"check-square", 0xf14a},
      {"square-o", 0xf096},     {"headphones", 0xf025},     {"home", 0xf015},         {"rocket", 0xf135},
      {"bicycle", 0xf206},      {"child", 0xf1ae},          {"tasks", 0xf0ae},        {"file-text", 0xf0f6},
      {"lightbulb", 0xf0eb},    {"thumbs-up", 0xf164},      {"gift", 0xf06b},         {"flag", 0xf024},
      {"heart", 0xf004},        {"calendar", 0xf073},       {"bell", 0xf0a2},         {"sliders", 0xf1de},
      {"comments", 0xf086},     {"font", 0xf031},           {"refresh", 0xf021},      {"trash", 0xf1f8},
      {"share", 0xf064},        {"download", 0xf019},       {"upload", 0xf093},       {"circle-o-notch", 0xf1ce},
      {"language", 0xf1ab},     {"calendar-check", 0xf274}, {"hand-pointer", 0xf25a}, {"leaf", 0xf06c},
      {"question", 0xf128},     {"picture-o", 0xf03e},
  };
  return table;
}

// Lowers each byte with std::tolower. The cast through unsigned char keeps bytes above 0x7F out of
// the negative range that tolower does not accept.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The words of a picture's name: split at separators, digits and lower-to-upper case changes
// ("btn_listen_normal", "searchQRCode", "my_cha_win", "model3"), lower case, a plural 's' dropped.
std::vector<std::string> nameWords(const std::string& name) {
  // Worked example: "searchQRCode" is cut before 'Q' because it follows the lowercase 'h'. "QRC"
  // stays together because those letters follow capitals, so the words are "search" and "qrcode".
  // "model3" gives only "model".
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    // A trailing 's' is dropped only from words longer than three letters that don't end in "ss".
    // So "buttons" becomes "button", while "class" and "bus" stay as they are.
    if (cur.size() > 3 && cur.back() == 's' && cur[cur.size() - 2] != 's') cur.pop_back();
    if (!cur.empty()) words.push_back(lower(cur));
    cur.clear();
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // Digits, punctuation and any non-letter byte, such as each byte of a UTF-8 character, end the
    // current word and are not kept.
    if (!std::isalpha(c)) {
      flush();
      continue;
    }
    // A word breaks only where a capital follows a lowercase letter, so a run of capitals stays
    // one word.
    if (std::isupper(c) && !cur.empty() && std::islower(static_cast<unsigned char>(cur.back()))) flush();
    cur.push_back(static_cast<char>(c));
  }
  flush();
  return words;
}

// Matches whole words exactly and never substrings, so "player" does not match "play".
bool hasAny(const std::vector<std::string>& words, std::initializer_list<const char*> keys) {
  for (const auto& w : words)
    for (const char* k : keys)
      if (w == k) return true;
  return false;
}

// What a name's words say it shows, as a glyph of the icon font; empty when nothing is clear.
std::string glyphForWords(const std::vector<std::string>& words) {
  struct Rule {
    std::initializer_list<const char*> keys;
    const char* glyph;
  };
  // The rules are tried in order and the first one with a matching word wins. A name with both
  // "pause" and "play" gets "pause", and "btn_play_left" gets "play" rather than "chevron-left".
  static const Rule rules[] = {
      {{"pause", "zanting"}, "pause"},
      {{"play", "bofang"}, "play"},
      {{"stop"}, "stop"},
      {{"eye", "yanjing"}, "eye"},
      {{"mic", "microphone", "record", "luyin"}, "microphone"},
      {{"voice", "sound", "audio", "speaker", "horn", "laba"}, "volume-up"},
      {{"listen", "headphone", "tingli"}, "headphones"},
      {{"camera", "photo", "paizhao"}, "camera"},
      {{"video", "movie", "shipin"}, "video-camera"},
      {{"music", "yinyue"}, "music"},
      {{"search", "sousuo"}, "search"},
      {{"scan", "qr", "qrcode", "saoma"}, "qrcode"},
      {{"add", "plus", "tianjia"}, "plus"},
      {{"close", "cancel", "guanbi"}, "times"},
      {{"delete", "trash", "shanchu"}, "trash"},
      {{"back", "left", "prev", "fanhui", "zuo"}, "chevron-left"},
      {{"right", "next", "forward", "you"}, "chevron-right"},
      {{"down", "xia"}, "chevron-down"},
      {{"up", "shang"}, "chevron-up"},
      {{"menu", "caidan"}, "bars"},
      {{"more", "gengduo"}, "ellipsis-h"},
      {{"help", "question", "bangzhu"}, "question-circle"},
      {{"home", "shouye"}, "home"},
      {{"user", "avatar", "head", "person", "touxiang"}, "user"},
      {{"lock", "pwd", "password", "mima"}, "lock"},
      {{"phone", "mobile", "shouji"}, "mobile"},
      {{"time", "timer", "clock", "shijian"}, "clock"},
      {{"book", "textbook", "jiaocai", "keben"}, "book"},
      {{"setting", "set", "shezhi"}, "cog"},
      {{"share", "fenxiang"}, "share"},
      {{"like", "heart", "love"}, "heart"},
      {{"dui", "correct", "ok", "yes", "tick", "success", "true"}, "check"},
      {{"error", "wrong", "cuo", "fail", "false"}, "times"},
      {{"trophy", "win", "cup", "jiangbei"}, "trophy"},
      {{"flag"}, "flag"},
      {{"gift", "liwu"}, "gift"},
      {{"bell", "notice", "tongzhi"}, "bell"},
      {{"edit", "pen", "pencil", "write", "bianji"}, "pencil"},
      {{"list", "liebiao"}, "list"},
      {{"refresh", "reload", "shuaxin"}, "refresh"},
      {{"download", "xiazai"}, "download"},
      {{"calendar", "date", "rili"}, "calendar"},
      {{"chart", "stat", "statistic", "tongji"}, "bar-chart"},
      {{"exam", "test", "train", "xunlian", "kaoshi", "lianxi"}, "file-text"},
      {{"task", "renwu"}, "tasks"},
      {{"class", "banji"}, "users"},
      {{"word", "danci"}, "font"},
      {{"loading", "jiazai"}, "spinner"},
      {{"idea", "knowledge", "zhishi"}, "lightbulb"},
      {{"rocket", "huojian"}, "rocket"},
      {{"smile", "face"}, "smile"},
  };
  for (const auto& rule : rules)
    if (hasAny(words, rule.keys)) return rule.glyph;
  return {};
}

// Stable across runs and machines, so a guessed picture looks the same in every build.
std::uint32_t nameHash(const std::string& s) {
  // This is the 32-bit FNV-1a hash. Unsigned overflow wraps by definition, so the result is the
  // same on every machine.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// An older line's colour, moved onto the nearest palette colour so that it fits the app's look.
ArtColour toPalette(const ArtColour& c, bool keepPale) {
  // Works in HSL terms. Lightness is the mean of the largest and smallest channel, and chroma is
  // their difference. Example: (0.2, 0.4, 0.9) has chroma 0.7 and blue as its largest channel. Its
  // hue is (0.2−0.4)/0.7+4 ≈ 3.71, times 60 ≈ 223, which falls in the "sky" range.
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  const double light = (mx + mn) / 2, chroma = mx - mn;
  const auto& p = palette();
  ArtColour out;
  // Colours with almost no chroma are treated as greys. When pale colours are kept, the band is
  // wider (0.12 against 0.08), so more faint tints become cloud, slate or ink.
  if (chroma < (keepPale ? 0.12 : 0.08)) {
    out = light > 0.85 ? p.at("cloud") : light < 0.35 ? p.at("ink") : p.at("slate");
  } else {
    double hue;
    // The +6 before fmod keeps the red-sector hue non-negative when blue exceeds green. For
    // example, (0.9, 0.2, 0.3) gives about 351.4°, which is "coral".
    if (mx == c.r) hue = std::fmod((c.g - c.b) / chroma + 6, 6.0);
    else if (mx == c.g) hue = (c.b - c.r) / chroma + 2;
    else hue = (c.r - c.g) / chroma + 4;
    hue *= 60;
    const char* name = hue < 15 ? "coral" : hue < 40 ? "orange" : hue < 65 ? "sun" : hue < 100 ? "grass"
                     : hue < 150 ? "leaf" : hue < 190 ? "sea" : hue < 250 ? "sky" : hue < 290 ? "grape"
                     : hue < 345 ? "berry" : "coral";
    out = p.at(name);
    // Each channel moves 70% of the way toward white. A channel of 0.4 becomes 0.4 + 0.6 × 0.7 =
    // 0.82.
    if (keepPale && light > 0.8) {  // a pale colour stays pale
      out.r += (1 - out.r) * 0.7, out.g += (1 - out.g) * 0.7, out.b += (1 - out.b) * 0.7;
    }
  }
  // Only the hue family is replaced; the input's alpha is carried through unchanged.
  out.a = c.a;
  return out;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). The three-byte "✓" therefore
// counts as 1.
std::size_t codePoints(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// "64x48" gives 64 and 48. "x48", "64x", "64X48" and "1x2x3" all fail. Each side may have at most
// five digits, so stoi cannot overflow. "0x0" passes here and is refused later by the range check.
bool parseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos && s.size() <= 5; };
  std::string a = text.substr(0, x), b = text.substr(x + 1);
  if (!digits(a) || !digits(b)) return false;
  w = std::stoi(a);
  h = std::stoi(b);
  return true;
}

// Splits at blanks; "quoted text" is one word with its quotes kept.
std::vector<std::string> splitWords(const std::string& line) {
  // A quote opens a word only at the word's start and runs to the next quote, or to the end of the
  // line if none follows. The word ends right after the closing quote, so "\"a b\"c" yields the
  // words "\"a b\"" and "c".
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t start = i;
    if (line[i] == '"') {
      auto end = line.find('"', i + 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Words in this set set the style in parseLine. They also keep a third word from being warned
// about as an unknown kind.
const std::set<std::string>& styleWords() {
  static const std::set<std::string> words{
      // backgrounds
      "clouds", "hills", "paper", "dots", "plain",
      // panels
      "header", "notch", "picture", "glass", "card", "ribbon", "handle", "frame",
      // buttons
      "pill", "round", "circle", "left", "mid", "right", "lead",
      // icons
      "disc", "ring", "light", "stamp", "soft",
      // figures
      "avatar", "coin", "lever", "speaker", "scanframe", "hanger", "chain", "knob", "landscape", "edge",
      // lines
      "glow", "track",
  };
  return words;
}

}  // namespace

// Every enumerator returns from the switch. The trailing return covers only values outside the
// enum.
const char* ArtManifest::kindName(ArtKind kind) {
  switch (kind) {
    case ArtKind::Background: return "background";
    case ArtKind::Bar: return "bar";
    case ArtKind::Panel: return "panel";
    case ArtKind::Field: return "field";
    case ArtKind::Button: return "button";
    case ArtKind::Icon: return "icon";
    case ArtKind::Figure: return "figure";
    case ArtKind::Tab: return "tab";
    case ArtKind::Line: return "line";
    case ArtKind::Logo: return "logo";
  }
  return "panel";
}

// Goes through kindName, so each kind's spelling lives in one place.
std::optional<ArtKind> ArtManifest::kindNamed(const std::string& word) {
  for (ArtKind k : {ArtKind::Background, ArtKind::Bar, ArtKind::Panel, ArtKind::Field, ArtKind::Button, ArtKind::Icon,
                    ArtKind::Figure, ArtKind::Tab, ArtKind::Line, ArtKind::Logo})
    if (word == kindName(k)) return k;
  return std::nullopt;
}

// Accepts "#RRGGBB" or "#RRGGBBAA" and reads (size−1)/2 pairs, that is three or four. Alpha stays
// 1 when there are only three pairs. For example, "#00000080" gives alpha 128/255 ≈ 0.5. Any other
// length, or a non-hex digit, gives nullopt.
std::optional<ArtColour> ArtManifest::colourNamed(const std::string& word) {
  if (!word.empty() && word[0] == '#') {
    if (word.size() != 7 && word.size() != 9) return std::nullopt;
    if (word.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return std::nullopt;
    double v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < (word.size() - 1) / 2; ++i) v[i] = std::stoul(word.substr(1 + i * 2, 2), nullptr, 16) / 255.0;
    return ArtColour{v[0], v[1], v[2], v[3]};
  }
  auto it = palette().find(word);
  if (it == palette().end()) return std::nullopt;
  return it->second;
}

std::optional<char32_t> ArtManifest::glyphNamed(const std::string& name) {
  auto it = glyphs().find(name);
  if (it == glyphs().end()) return std::nullopt;
  return it->second;
}

// The test is case-sensitive. "a.png" is kept as it is, while "A.PNG" becomes "A.PNG.png". A bare
// ".png" also gets the suffix, because the name must be longer than four characters.
std::string ArtManifest::fileNameFor(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) return name;
  return name + ".png";
}

// The checks run in order and the first one that fits returns. Style, colour and icon are filled
// only when still empty, and setIcon leaves a line that already names an icon or emoji as it is.
void ArtManifest::guess(ArtSpec& s) {
  const auto words = nameWords(s.name);
  const int w = s.width, h = s.height;
  const int small = std::min(w, h), large = std::max(w, h);
  // The long side divided by the short side. A 400x8 line gives 50, and a square gives 1.
  const double aspect = small > 0 ? double(large) / small : 1;
  const std::string glyph = glyphForWords(words);
  auto setIcon = [&](const std::string& g) {
    if (s.icon.empty() && s.emoji.empty()) s.icon = g;
  };

  // Anything at least 320x480 is a background. Its style is chosen by the name's hash, so the same
  // name always gets the same one of the four.
  if (w >= 320 && h >= 480) {
    s.kind = ArtKind::Background;
    if (s.style.empty()) {
      static const char* styles[] = {"clouds", "hills", "dots", "paper"};
      s.style = styles[nameHash(s.name) % 4];
    }
    return;
  }
  if (w >= 300 && h <= 100 && hasAny(words, {"nav", "navbar", "titlebar", "bar", "top", "header"})) {
    s.kind = ArtKind::Bar;
    return;
  }
  // Thin or very long shapes are lines, for example 300x6 or 240x20 (aspect 12).
  if (small <= 10 || aspect >= 12) {
    s.kind = ArtKind::Line;
    return;
  }
  if (hasAny(words, {"star", "xing", "xingxing"})) {
    s.kind = ArtKind::Icon;
    // "star_gray" has an "empty" word, so it becomes a slate "star-o". "star_half" becomes
    // "star-half-o".
    const bool empty = hasAny(words, {"empty", "gray", "grey", "off", "no", "kong", "dark", "hui", "un", "normal"});
    setIcon(hasAny(words, {"half", "ban"}) ? "star-half-o" : empty ? "star-o" : "star");
    if (!s.colour) s.colour = colourNamed(empty ? "slate" : "sun");
    return;
  }
  if (hasAny(words, {"coin", "gold", "jinbi", "energy", "nengliang"}) && large <= 80) {
    s.kind = ArtKind::Figure;
    if (s.style.empty()) s.style = "coin";
    return;
  }
  if (hasAny(words, {"logo"})) {
    s.kind = ArtKind::Logo;
    return;
  }
  if (hasAny(words, {"avatar", "touxiang", "head", "portrait"}) && aspect < 1.5) {
    s.kind = ArtKind::Figure;
    if (s.style.empty()) s.style = "avatar";
    return;
  }
  // Tab pictures always get some glyph, with "circle" as the fallback. Selection is also read from
  // the name's words.
  if (hasAny(words, {"tab", "tabbar"}) && h <= 64) {
    s.kind = ArtKind::Tab;
    if (!glyph.empty()) setIcon(glyph);
    else setIcon("circle");
    s.selected = s.selected || hasAny(words, {"selected", "select", "on", "active", "sel", "highlighted"});
    return;
  }
  const bool buttonWord = hasAny(words, {"btn", "button", "bt", "anniu"});
  const bool panelWord = hasAny(words, {"bg", "board", "kuang", "frame", "card", "panel", "box", "background", "di",
                                        "back", "view", "cell", "dialog", "popup", "banner"});
  // A field needs both a field word and a wide shape (aspect 3 or more). "search" counts here, so
  // a 300x40 "search_input" becomes a field before the search glyph is considered.
  const bool fieldWord = hasAny(words, {"field", "input", "textfield", "shuru", "edit", "search"}) && aspect >= 3;
  if (fieldWord && !buttonWord) {
    s.kind = ArtKind::Field;
    return;
  }
  // Example: "btn_close" at 44x44 finds the "times" glyph. Its aspect is 1, below 1.6, so it
  // becomes an Icon with the "disc" style and the "coral" colour.
  if (!glyph.empty() && large <= 80 && !(panelWord && !buttonWord)) {
    s.kind = buttonWord && aspect >= 1.6 ? ArtKind::Button : ArtKind::Icon;
    setIcon(glyph);
    if (s.kind == ArtKind::Icon && s.style.empty() && (glyph == "check" || glyph == "times")) s.style = "disc";
    if (!s.colour && glyph == "check") s.colour = colourNamed("grass");
    if (!s.colour && glyph == "times") s.colour = colourNamed("coral");
    return;
  }
  // Flags from the name only add to flags set by the line's own words; they never clear them.
  if (buttonWord) {
    s.kind = ArtKind::Button;
    if (!glyph.empty()) setIcon(glyph);
    s.pressed = s.pressed || hasAny(words, {"pressed", "press", "highlighted", "down", "on", "active"});
    s.disabled = s.disabled || hasAny(words, {"disabled", "disable", "gray", "grey", "unable"});
    s.selected = s.selected || hasAny(words, {"selected", "select", "sel"});
    return;
  }
  if (panelWord) {
    s.kind = ArtKind::Panel;
    return;
  }
  // Nothing in the name says what it is: a neutral picture of the kind its shape suggests.
  if (large <= 64) {
    s.kind = ArtKind::Icon;
    if (!glyph.empty()) setIcon(glyph);
    else if (s.style.empty()) s.style = s.text.empty() ? "soft" : "disc";
  } else if (aspect >= 2 && h <= 60) {
    s.kind = ArtKind::Button;
    if (!glyph.empty()) setIcon(glyph);
  } else {
    s.kind = ArtKind::Panel;
  }
}

// out is reset before any field is read. On false, only error is meaningful, and warnings keep
// growing across calls, since nothing here clears them.
bool ArtManifest::parseLine(const std::string& line, ArtSpec& out, std::string& error, std::vector<std::string>& warnings) {
  auto words = splitWords(line);
  if (words.size() < 2) {
    error = "expected: name WIDTHxHEIGHT kind [words]";
    return false;
  }
  out = ArtSpec{};
  out.name = words[0];
  // The name must be a single plain file-name component, because the generator joins it directly
  // onto the output directory.
  if (out.name.find('/') != std::string::npos || out.name.find("..") != std::string::npos || out.name[0] == '"') {
    error = "picture names are plain file names";
    return false;
  }
  if (!parseSize(words[1], out.width, out.height)) {
    error = "bad size '" + words[1] + "'";
    return false;
  }
  if (out.width <= 0 || out.height <= 0 || out.width > 2048 || out.height > 2048) {
    error = "size out of range";
    return false;
  }
  std::size_t next = 2;
  // A third word starting with '#' marks the older form. Any words after the fourth are ignored in
  // that form.
  if (words.size() > 2 && words[2][0] == '#') {
    // The older form: a colour and a caption. A caption is mostly the file's name and is dropped;
    // a mark of one or two characters ("F", "✓") is what the picture shows and is kept.
    auto colour = colourNamed(words[2]);
    if (colour) out.colour = toPalette(*colour, true);
    else warnings.push_back("bad colour '" + words[2] + "' skipped");
    // The caption is kept only when the line has exactly four words and the caption is unquoted,
    // differs from the name and has at most two code points.
    if (words.size() == 4 && words[3] != out.name && words[3][0] != '"' && codePoints(words[3]) <= 2)
      out.text = words[3];
    guess(out);
    // Only a small mark with no icon of its own shows the caption; a button's title is the screen's.
    if (out.kind != ArtKind::Icon || !out.icon.empty() || !out.emoji.empty()) out.text.clear();
    // Backgrounds and bars are drawn light from their tint: the tint keeps its full colour, and a
    // greyish one gives way to the kind's own.
    if (colour && (out.kind == ArtKind::Background || out.kind == ArtKind::Bar)) {
      // Chroma is taken from the colour as written, not from its palette replacement. Greys below
      // 0.08 drop the colour so the kind's own tint is used.
      const double chroma = std::max({colour->r, colour->g, colour->b}) - std::min({colour->r, colour->g, colour->b});
      if (chroma < 0.08) out.colour.reset();
      else out.colour = toPalette(*colour, false);
    }
    return true;
  }
  // A third word that is not a kind and not a key=value, quote, colour or style word is warned
  // about and skipped. Those recognised words instead fall through to the word loop below.
  if (words.size() > 2) {
    if (auto kind = kindNamed(words[2])) {
      out.kind = *kind;
      out.kindGiven = true;
      next = 3;
    } else if (words[2].find('=') == std::string::npos && words[2][0] != '"' && !colourNamed(words[2]) &&
               !styleWords().count(words[2])) {
      warnings.push_back("unknown kind '" + words[2] + "': the kind is guessed from the name");
      next = 3;
    }
  }
  // Words are read left to right, and a later colour or quoted text replaces an earlier one.
  for (std::size_t i = next; i < words.size(); ++i) {
    const std::string& wd = words[i];
    if (wd[0] == '"') {
      // Both quotes are stripped. An unterminated quote loses only its opening quote.
      out.text = wd.size() >= 2 && wd.back() == '"' ? wd.substr(1, wd.size() - 2) : wd.substr(1);
    } else if (wd.rfind("icon=", 0) == 0) {
      std::string g = wd.substr(5);
      if (glyphNamed(g)) out.icon = g;
      else warnings.push_back("unknown icon '" + g + "' skipped");
    } else if (wd.rfind("emoji=", 0) == 0) {
      out.emoji = wd.substr(6);
    } else if (auto c = colourNamed(wd)) {
      out.colour = c;
    } else if (wd == "pressed") {
      out.pressed = true;
    } else if (wd == "disabled") {
      out.disabled = true;
    } else if (wd == "selected") {
      out.selected = true;
    } else if (wd == "off") {
      out.off = true;
    } else if (styleWords().count(wd)) {
      out.style = wd;
    } else if (wd.find_first_not_of("0123456789") == std::string::npos && wd.size() <= 3) {
      out.frame = std::stoi(wd);
    } else {
      warnings.push_back("unknown word '" + wd + "' skipped");
    }
  }
  // A line that names its kind skips guess. An Icon or Tab line with nothing to show still takes a
  // glyph from its name, or falls back to the "soft" style.
  if (!out.kindGiven) {
    guess(out);
  } else if ((out.kind == ArtKind::Icon || out.kind == ArtKind::Tab) && out.icon.empty() && out.emoji.empty() &&
             out.text.empty()) {
    // An icon line that names no glyph: the name may say which; otherwise a neutral mark.
    std::string glyph = glyphForWords(nameWords(out.name));
    if (!glyph.empty()) out.icon = glyph;
    else if (out.kind == ArtKind::Icon && out.style.empty()) out.style = "soft";
  }
  return true;
}
