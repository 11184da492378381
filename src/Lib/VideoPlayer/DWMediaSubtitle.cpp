/*
 * Loads an SRT subtitle file and answers which cue's text is showing at a given time. parse()
 * reads the whole file, checks that it is UTF-8, and walks it with a Scanner. For each cue it
 * reads the index line, the start and end times, and the text up to the next CR LF CR LF. It
 * stores each cue in a map keyed by index text and keeps a pointer to it in byStart_. index() then
 * sorts those pointers and builds the start and running-end arrays that searchWithTime
 * binary-searches. Call start() or parse() before searching; until then the arrays are empty and
 * every search answers nothing.
 */
#include "Lib/VideoPlayer/DWMediaSubtitle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "unicode/Utf8.h"

namespace {

bool isLineBreak(unsigned char c) { return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85; }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool isSkipped(unsigned char c) { return isBlank(c) || isLineBreak(c); }

// A scanner over the text that skips blanks and line breaks before each item, as the platform's
// text scanner does. A scan that finds nothing leaves the position where it was.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  // Only blanks and line breaks remain, so the parse loop stops rather than reading a cue made
  // only of whitespace.
  bool atEnd() const {
    for (std::size_t i = pos_; i < s_.size(); ++i) {
      if (!isSkipped(static_cast<unsigned char>(s_[i]))) return false;
    }
    return true;
  }
  // When the loop has just seen atEnd() return false, skip() stops on a non-skipped character, so
  // this always takes at least one character and the parse loop always makes progress.
  std::optional<std::string_view> upToLineBreak() {
    const std::size_t from = skip();
    std::size_t i = from;
    while (i < s_.size() && !isLineBreak(static_cast<unsigned char>(s_[i]))) ++i;
    return take(from, i);
  }
  // With no stop string found, it takes the rest of the text; the stop string itself is not
  // consumed.
  std::optional<std::string_view> upTo(std::string_view stop) {
    const std::size_t from = skip();
    std::size_t i = s_.find(stop, from);
    if (i == std::string::npos) i = s_.size();
    return take(from, i);
  }
  bool scan(std::string_view word) {
    const std::size_t from = skip();
    if (s_.compare(from, word.size(), word) != 0) return false;
    pos_ = from + word.size();
    return true;
  }
  // An integer: optional sign and digits, clamped to the int range.
  bool scanInt(long long& out) {
    std::size_t i = skip();
    bool negative = false;
    if (i < s_.size() && (s_[i] == '-' || s_[i] == '+')) negative = s_[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9') {
      // Digits past the point where v could overflow are still consumed but no longer added; the
      // clamp below then caps the value, so "99999999999" gives INT_MAX.
      if (v < LLONG_MAX / 10) v = v * 10 + (s_[i] - '0');
      ++i;
    }
    if (i == digits) return false;
    pos_ = i;
    v = negative ? -v : v;
    out = std::clamp<long long>(v, INT_MIN, INT_MAX);
    return true;
  }

 private:
  std::size_t skip() const {
    std::size_t i = pos_;
    while (i < s_.size() && isSkipped(static_cast<unsigned char>(s_[i]))) ++i;
    return i;
  }
  std::optional<std::string_view> take(std::size_t from, std::size_t to) {
    // An empty span yields nullopt and leaves pos_ where it was.
    if (to <= from) return std::nullopt;
    pos_ = to;
    return s_.substr(from, to - from);
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

std::string_view trimBlanks(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && isBlank(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && isBlank(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

bool isUTF8(const std::string& s) { return Utf8::valid(s); }

}  // namespace

DWMediaSubtitle::DWMediaSubtitle(std::optional<std::string> srtPath) : srtPath_(std::move(srtPath)) {}

void DWMediaSubtitle::setErrorWithString(const std::string& text) {
  errorDomain_ = "DWMediaSubtitle";
  error_ = text;
}

bool DWMediaSubtitle::start() {
  if (!srtPath_) {
    setErrorWithString("path (null)");
    return false;
  }
  return parse();
}

// Each missing field stays 0 and a missing separator is just not consumed, so "01:02:03,450" gives
// 3600 + 120 + 3 + 0.45 = 3723.45, while "5" gives 5 hours.
double DWMediaSubtitle::timeFromString(std::string_view text) {
  Scanner scanner(text);
  long long h = 0, m = 0, s = 0, ms = 0;
  scanner.scanInt(h);
  scanner.scan(":");
  scanner.scanInt(m);
  scanner.scan(":");
  scanner.scanInt(s);
  scanner.scan(",");
  scanner.scanInt(ms);
  return double(h) * 3600 + double(m) * 60 + double(s) + double(ms) / 1000;
}

// The pattern "[<|\{][^>|\^}]*[>|\}]": an opener ('<', '|' or '{'), then the longest run without
// '>', '|', '^' or '}', then a closer ('>', '|' or '}'). Only the character that ends the run can
// close, so a match exists exactly when that character is a closer (not '^', not the end).
std::string DWMediaSubtitle::removeMarkup(std::string_view text) {
  // Text with no opener needs no scan and is copied as it is.
  if (text.find_first_of("<|{") == std::string_view::npos) return std::string(text);
  auto opener = [](char c) { return c == '<' || c == '|' || c == '{'; };
  auto stopper = [](char c) { return c == '>' || c == '|' || c == '^' || c == '}'; };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (opener(text[i])) {
      std::size_t j = i + 1;
      while (j < text.size() && !stopper(text[j])) ++j;
      // For "a<i>b", '<' runs to '>' and the span is dropped, giving "ab"; in "a{x^y}" the run
      // stops at '^', so '{' is kept as an ordinary character.
      if (j < text.size() && text[j] != '^') {
        i = j + 1;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

bool DWMediaSubtitle::parse() {
  subtitles_.clear();
  byStart_.clear();
  starts_.clear();
  maxEnd_.clear();
  std::error_code code;
  // The file must be a regular file and must open; a failure in either check, or in reading its
  // size, gives the same "couldn't be opened" error.
  const bool regular = std::filesystem::is_regular_file(srtPath_.value_or(""), code);
  std::ifstream in(srtPath_.value_or(""), std::ios::binary);
  std::string text;
  if (regular && in) {
    text.resize(static_cast<std::size_t>(std::filesystem::file_size(*srtPath_, code)));
    if (!code) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  }
  if (!regular || !in || code) {
    setErrorWithString("The file “" + srtPath_.value_or("") + "” couldn’t be opened.");
    return false;
  }
  if (!isUTF8(text)) {
    setErrorWithString("The file “" + srtPath_.value_or("") + "” couldn’t be read as UTF-8 text.");
    return false;
  }
  std::size_t read = 0;
  subtitles_.reserve(text.size() / 48 + 1);
  Scanner scanner(text);
  // An error leaves the cue storage cleared by the lines above, so a failed reparse answers no
  // cues.
  while (!scanner.atEnd()) {
    auto indexText = scanner.upToLineBreak();
    const auto startText = scanner.upTo(" --> ");
    scanner.scan("-->");
    const auto endText = scanner.upToLineBreak();
    // Only a CR LF CR LF pair ends a cue's text, so an empty line written as LF alone stays inside
    // the text.
    const auto cueText = scanner.upTo("\r\n\r\n");
    Cue cue;
    cue.index = std::string(indexText.value_or(""));
    cue.start = timeFromString(startText.value_or(""));
    cue.end = timeFromString(endText.value_or(""));
    cue.text = cueText ? removeMarkup(trimBlanks(*cueText)) : std::string();
    cue.read = read++;
    std::string key = cue.index;
    // A repeated index overwrites the earlier cue in place. Map nodes do not move on rehash, so
    // the pointer already in byStart_ stays valid and is not added again.
    auto [it, added] = subtitles_.insert_or_assign(std::move(key), std::move(cue));
    if (added) byStart_.push_back(&it->second);
  }
  index();
  return true;
}

// byStart_ holds the cues in the order they were first read (usually already by start).
void DWMediaSubtitle::index() {
  // The reading order decides between cues that start together.
  auto before = [](const Cue* a, const Cue* b) { return a->start != b->start ? a->start < b->start : a->read < b->read; };
  // Sorting is skipped when the cues were already in order, as is usual for SRT files.
  if (!std::is_sorted(byStart_.begin(), byStart_.end(), before)) std::sort(byStart_.begin(), byStart_.end(), before);
  starts_.clear();
  maxEnd_.clear();
  starts_.reserve(byStart_.size());
  maxEnd_.reserve(byStart_.size());
  // maxEnd_[k] is the largest end among the first k+1 cues by start, so it never decreases and can
  // be binary-searched.
  double running = -INFINITY;
  for (const Cue* cue : byStart_) {
    starts_.push_back(cue->start);
    running = std::max(running, cue->end);
    maxEnd_.push_back(running);
  }
}

std::optional<std::string> DWMediaSubtitle::searchWithTime(double seconds) const {
  // NaN compares false against every value, which would make both bounds meaningless.
  if (std::isnan(seconds)) return std::nullopt;
  // Cues [0, started) start at or before the time; the first of them whose end reaches the time
  // is the first whose running maximum of ends does.
  const auto started =
      static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), seconds) - starts_.begin());
  const auto first = static_cast<std::size_t>(
      std::lower_bound(maxEnd_.begin(), maxEnd_.begin() + static_cast<std::ptrdiff_t>(started), seconds) -
      maxEnd_.begin());
  // For cues (0,5), (2,3) and (4,10), the running ends are 5, 5 and 10. At time 6, started is 3
  // and first is 2, so the answer is the cue (4,10). At time 11, first reaches started and there
  // is no cue.
  if (first >= started) return std::nullopt;
  return byStart_[first]->text;
}
