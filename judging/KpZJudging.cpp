/*
 * Judges answers to questions and builds the strings that store them. A blank-trimming view
 * (`trimmedView`) underlies fill-in and dictation checks and the stored fill-in form, which is
 * `id|text` and is read back by `splitAnswer`. Numbered marker characters in a label's text stand
 * for blanks: `marker` encodes them, `fillMarker` puts content into them, and `markerRect` locates
 * them through a caller's text measure. `judgeDrop` combines these with a caller's hit test to
 * decide where a dragged option lands and whether it is right.
 */
#include "KpZJudging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "unicode/Utf8.h"

namespace KpZJudging {

namespace {

// Decodes the code point starting at `i`; returns its length (1 for a byte that starts no
// character, read as U+FFFD, which is no blank).
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& cp) {
  const Utf8::Decoded d = Utf8::decode(s, i);
  cp = d.codePoint;
  return d.length;
}

bool isBlank(char32_t cp) { return Utf8::isBlank(cp); }

// ASCII letters, digits and punctuation are never blank and need no decoding.
bool plainAscii(unsigned char c) { return c > 0x20 && c < 0x80; }

// The text without blanks at both ends, as a view into it.
std::string_view trimmedView(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    if (plainAscii(static_cast<unsigned char>(text[begin]))) break;
    char32_t cp = 0;
    const std::size_t len = decodeAt(text, begin, cp);
    if (!isBlank(cp)) break;
    begin += len;
  }
  // A text ending in plain ASCII that no lead byte before it can reach keeps its end.
  const std::size_t n = text.size();
  const auto byte = [&](std::size_t back) { return n >= back ? static_cast<unsigned char>(text[n - back]) : 0u; };
  // Fast path: the last byte is non-blank ASCII, and bytes 2, 3 and 4 from the end are not lead
  // bytes of 2-, 3- and 4-byte sequences that would cover it, so the last character is that byte
  // and nothing trails to trim.
  if (begin < n && plainAscii(byte(1)) && (byte(2) >> 5) != 0x6 && (byte(3) >> 4) != 0xE && (byte(4) >> 3) != 0x1E) {
    return text.substr(begin);
  }
  // Slow path: `end` tracks the byte just past the last non-blank character, so an all-blank text
  // yields an empty view starting at `begin`.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    if (plainAscii(static_cast<unsigned char>(text[i]))) {
      end = ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = decodeAt(text, i, cp);
    i += len;
    if (!isBlank(cp)) end = i;
  }
  return text.substr(begin, end - begin);
}

// Whether `piece` is one of the pieces of `list` split at `sep` (empty pieces included).
bool isOneOf(std::string_view piece, std::string_view list, char sep) {
  // A list of "a,,b" has the pieces "a", "" and "b"; an empty list has one empty piece, so it
  // matches only an empty `piece`.
  for (std::size_t start = 0;;) {
    const std::size_t at = list.find(sep, start);
    if (list.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start) == piece) return true;
    if (at == std::string_view::npos) return false;
    start = at + 1;
  }
}

}  // namespace

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Breaks at \n, \r, \r\n (counted as one), U+2028 and U+2029. There is always at least one
  // element, and a trailing break gives a trailing empty one: "a\r\nb\n" gives "a", "b", "".
  for (std::size_t i = 0; i < text.size();) {
    std::size_t breakLength = 0;
    if (text[i] == '\n') {
      breakLength = 1;
    } else if (text[i] == '\r') {
      breakLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (text.compare(i, 3, "\u2028") == 0 || text.compare(i, 3, "\u2029") == 0) {
      breakLength = 3;
    }
    if (breakLength == 0) {
      ++i;
      continue;
    }
    out.push_back(text.substr(start, i - start));
    i += breakLength;
    start = i;
  }
  out.push_back(text.substr(start));
  return out;
}

std::string trimmed(const std::string& text) { return std::string(trimmedView(text)); }

std::string acceptedAnswerText(const std::string& content) {
  std::string out = content;
  // Turns the stored `^`-separated alternatives into the comma list that `isFillInRight` reads as
  // accepted pieces.
  std::replace(out.begin(), out.end(), '^', ',');
  return out;
}

bool isFillInRight(const std::string& acceptedLabelText, const std::string& typed) {
  // Judged on views of the two texts: no piece is copied.
  const std::string_view accepted = trimmedView(acceptedLabelText);
  const std::string_view given = trimmedView(typed);
  // Every `^`-separated piece of the typed text must equal one accepted comma piece, untrimmed.
  // With accepted "x,y", typed "y^x" is right and "x^z" is wrong.
  for (std::size_t start = 0;;) {
    const std::size_t bar = given.find('^', start);
    if (!isOneOf(given.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start), accepted, ',')) {
      return false;
    }
    if (bar == std::string_view::npos) return true;
    start = bar + 1;
  }
}

bool isStoredBlankRight(const std::string& myAnswer, const std::string& content) {
  return isFillInRight(acceptedAnswerText(content), myAnswer);
}

bool isDictationWordRight(const std::string& content, const std::string& typed) {
  // Only the typed side is trimmed; `content` must match byte for byte.
  return trimmedView(typed) == content;
}

std::string choiceAnswer(const std::string& answerId) { return answerId; }
std::string fillInAnswer(const std::string& answerId, const std::string& typed) {
  const std::string_view text = trimmedView(typed);
  std::string out;
  out.reserve(answerId.size() + 1 + text.size());
  // `splitAnswer` cuts at the first bar, so the typed text may contain '|' but the id must not.
  out.append(answerId).append(1, '|').append(text);
  return out;
}
std::string dragAnswer(const std::string& answerId) { return answerId + "|"; }
std::string dragAnswer(const std::string& answerId, long long blank) {
  return answerId + "|" + std::to_string(blank);
}

std::pair<std::string, std::string> splitAnswer(const std::string& stored) {
  const std::size_t bar = stored.find('|');
  if (bar == std::string::npos) return {stored, std::string()};
  return {stored.substr(0, bar), stored.substr(bar + 1)};
}

std::optional<std::string> marker(long long n) {
  // Marker 0 is the empty string, which `hasMarker` treats as absent, so 0 never fills or hits.
  if (n == 0) return std::string();
  if (n < 1 || n > 20) return std::nullopt;
  // U+2474 … U+2487: E2 91 B4 … E2 92 87.
  const unsigned cp = 0x2474 + static_cast<unsigned>(n) - 1;
  std::string s;
  // Each code point here lies between 0x800 and 0xFFFF, so the three-byte UTF-8 form always
  // applies.
  s += static_cast<char>(0xE0 | (cp >> 12));
  s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (cp & 0x3F));
  return s;
}

bool hasMarker(const std::string& text, long long n) {
  const auto m = marker(n);
  return m && !m->empty() && text.find(*m) != std::string::npos;
}

std::string fillMarker(const std::string& text, long long n, const std::string& content) {
  if (!hasMarker(text, n)) return text;
  const std::string m = *marker(n);
  std::string out = text;
  // Only the first occurrence of the marker is replaced.
  out.replace(out.find(m), m.size(), content);
  return out;
}

// Decoding recovers the pair only for options 0 to 9: question 2, option 3 gives base + 23.
int optionTag(int question, int option) { return kOptionTagBase + 10 * question + option; }

std::optional<OptionTag> decodeOptionTag(int tag, const std::vector<std::size_t>& optionsPerQuestion) {
  if (tag < kOptionTagBase) return std::nullopt;
  const OptionTag t{(tag - kOptionTagBase) / 10, (tag - kOptionTagBase) % 10};
  if (static_cast<std::size_t>(t.question) >= optionsPerQuestion.size()) return std::nullopt;
  if (static_cast<std::size_t>(t.option) >= optionsPerQuestion[static_cast<std::size_t>(t.question)]) return std::nullopt;
  return t;
}

bool checkPointIsInRect(double px, double py, const Box& r) {
  // The hit area spans one width beyond each side horizontally but only the box vertically: with
  // x=100 and width=10, px must lie strictly between 90 and 120.
  return r.x - r.width < px && px < r.x + 2 * r.width && r.y < py && py < r.y + r.height;
}

std::optional<Box> markerRect(const std::string& text, long long n, const Box& label, const Measure& measure) {
  if (!hasMarker(text, n)) return std::nullopt;
  const std::string m = *marker(n);
  const std::string prefix = text.substr(0, text.find(m));
  const double W = label.width;
  const Box markerSize = measure(m, W, 100, true);
  const double mh = markerSize.height > 0 ? markerSize.height : 1;
  const auto pieces = lines(prefix);
  // A marker that starts a line sits on a line the text before it may not measure (an empty
  // text, or one ending in a break the text engine counts no line after): measure it with it.
  const double H = measure(pieces.back().empty() ? prefix + m : prefix, W, 1000, true).height;
  // Each line before the marker's line adds W per wrapped row (its height over `mh`, rounded up;
  // an empty line counts one row), then the marker's own line adds its width measured at width
  // 10000.
  float acc = 0;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const double h = pieces[i].empty() ? mh : measure(pieces[i], W, 1000, true).height;
    acc += static_cast<float>(W * std::ceil(h / mh));
  }
  acc += static_cast<float>(pieces.back().empty() ? 0 : measure(pieces.back(), 10000, mh, true).width);
  return Box{label.x + (acc - (H / mh - 1) * W), H + label.y - mh, markerSize.width, mh};
}

DragDrop judgeDrop(long long questionType, const std::string& answerId, const std::string& blankIndex,
                   long long isCorrect, std::size_t optionCount, const std::string& labelText,
                   const std::function<bool(long long n)>& hits) {
  DragDrop out;
  // Type 1 has a single blank, marker 1, and rightness comes from `isCorrect`.
  if (questionType == 1) {
    if (!hasMarker(labelText, 1) || !hits(1)) return out;
    out.kind = DragDrop::Kind::Placed;
    out.right = isCorrect == 1;
    out.markerNumber = 1;
    out.answer = dragAnswer(answerId);
    return out;
  }
  if (questionType != 3) return out;
  // The option's own blank, read the way the platform reads a leading integer.
  const long long own = std::strtoll(trimmed(blankIndex).c_str(), nullptr, 10);
  const long long m = own + 1;
  // A negative index is reported as `BadIndex`; an index of 20 or more leaves the result unplaced.
  if (m < 1 || m > 20) {
    if (own < 0) out.kind = DragDrop::Kind::BadIndex;
    return out;
  }
  if (hasMarker(labelText, m) && hits(m)) {
    out.kind = DragDrop::Kind::Placed;
    out.right = true;
    out.markerNumber = m;
    out.answer = dragAnswer(answerId, own);
    return out;
  }
  // A miss on its own blank tries markers 1 to min(optionCount, 20) in order; the first hit is
  // taken as a wrong placement, stored with that marker's zero-based blank.
  const long long last = static_cast<long long>(std::min<std::size_t>(optionCount, 20));
  for (long long n = 1; n <= last; ++n) {
    if (!hasMarker(labelText, n) || !hits(n)) continue;
    out.kind = DragDrop::Kind::Placed;
    out.right = false;
    out.markerNumber = n;
    out.answer = dragAnswer(answerId, n - 1);
    return out;
  }
  return out;
}

}  // namespace KpZJudging
