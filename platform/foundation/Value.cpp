/*
 * Reads Values the loose way text and number accessors do, maps text between UTF-8 and UTF-16
 * positions, and guards JSON parsing. Integer text goes through parseLeadingInteger and decimal
 * text through strtod. describe() underlies stringValue() and recordText(). parseJSON() checks
 * nesting depth before handing text to the library's non-throwing parser.
 */
#include "Value.h"

#include "JSONDepth.h"
#include "unicode/Utf8.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const Value& nullValue() {
  // A static, so valueFor() can return a reference that outlives the call.
  static const Value v;
  return v;
}

long long parseLeadingInteger(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long n = 0;
  bool overflow = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    // Past (LLONG_MAX - 9) / 10 one more digit could overflow, so further digits are read but the
    // result saturates: "99999999999999999999" gives LLONG_MAX, and with '-' LLONG_MIN.
    if (n > (LLONG_MAX - 9) / 10) {
      overflow = true;
      continue;
    }
    n = n * 10 + (s[i] - '0');
  }
  if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
  return negative ? -n : n;
}

double parseLeadingDouble(const std::string& s) {
  const char* begin = s.c_str();
  char* end = nullptr;
  double d = std::strtod(begin, &end);
  // No number at the start (end == begin) gives 0; otherwise strtod's leading parse stands, so
  // "2.5kg" gives 2.5.
  if (end == begin) return 0.0;
  return d;
}

}  // namespace

long long longLongValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer: return v.get<long long>();
    case Value::value_t::number_unsigned: {
      auto u = v.get<unsigned long long>();
      return u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
    }
    case Value::value_t::number_float: {
      double d = v.get<double>();
      if (std::isnan(d)) return 0;
      // 9.2e18 lies just under LLONG_MAX (about 9.22e18), so larger doubles are clamped before the
      // cast, which would be undefined for them. NaN gives 0, and the rest truncate toward zero
      // (-2.7 gives -2).
      if (d >= 9.2e18) return LLONG_MAX;
      if (d <= -9.2e18) return LLONG_MIN;
      return static_cast<long long>(d);
    }
    case Value::value_t::string: return parseLeadingInteger(v.get_ref<const std::string&>());
    default: return 0;
  }
}

int intValue(const Value& v) {
  long long n = longLongValue(v);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

double doubleValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return v.get<double>();
    case Value::value_t::string: return parseLeadingDouble(v.get_ref<const std::string&>());
    default: return 0.0;
  }
}

double floatValue(const Value& v) { return doubleValue(v); }

bool boolValue(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean: return v.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned: return v.get<long long>() != 0;
    case Value::value_t::number_float: return v.get<double>() != 0.0;
    case Value::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      std::size_t i = 0;
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      // Examples: "  -007" stops at '7' and is true, "000" runs out and is false, "0x1" stops at
      // 'x' and is false, "yes" is true.
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      while (i < s.size() && s[i] == '0') ++i;
      if (i >= s.size()) return false;
      char c = s[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
  }
}

std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "<null>";
    case Value::value_t::boolean: return v.get<bool>() ? "1" : "0";
    case Value::value_t::number_integer: return std::to_string(v.get<long long>());
    case Value::value_t::number_unsigned: return std::to_string(v.get<unsigned long long>());
    case Value::value_t::number_float: {
      double d = v.get<double>();
      // Whole doubles under 1e15 print as integers: 3.0 gives "3".
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return std::to_string(static_cast<long long>(d));
      }
      // Shortest text that reads back as the same double.
      char buf[40];
      // Example: 2.5 at precision 1 prints "2", which reads back differently, so precision 2 gives
      // "2.5". Infinity reads back at once; NaN never compares equal, so it keeps the 17-digit
      // text.
      for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
      }
      return buf;
    }
    case Value::value_t::string: return v.get<std::string>();
    default: return v.dump(-1, ' ', false, Value::error_handler_t::replace);
  }
}

std::string stringValue(const Value& v) {
  if (v.is_null()) return "";
  return describe(v);
}

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Utf8::Decoded d = Utf8::decode(s, i);
    char32_t cp = d.codePoint;
    // Above U+FFFF a code point becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += d.length;
  }
  return out;
}

std::string fromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    // A surrogate without its other half is written as U+FFFD.
    Utf8::append(out, cp);
  }
  return out;
}

std::size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

std::string utf16Substring(std::string_view utf8, std::size_t location, std::size_t length) {
  std::u16string u = toUtf16(utf8);
  // A start at or past the end gives "", and substr clamps the length. A range that splits a pair
  // keeps one half: "a😀" with location 1, length 1 keeps only 0xD83D.
  if (location >= u.size()) return "";
  return fromUtf16(std::u16string_view(u).substr(location, length));
}

std::size_t utf8OffsetOfUtf16(std::string_view s, std::size_t index) {
  std::size_t units = 0;
  std::size_t i = 0;
  // Counted as toUtf16 counts: an ill-formed byte is one unit (its U+FFFD).
  while (i < s.size() && units < index) {
    const Utf8::Decoded d = Utf8::decode(s, i);
    // An index inside a pair moves past the whole character: in "a😀b" index 2 returns 5, the
    // offset of 'b'.
    units += d.codePoint >= 0x10000 ? 2 : 1;
    i += d.length;
  }
  return i > s.size() ? s.size() : i;
}

const Value& valueFor(const Value& dict, std::string_view key) {
  if (!dict.is_object()) return nullValue();
  auto it = dict.find(key);
  if (it == dict.end()) return nullValue();
  return *it;
}

bool hasKey(const Value& dict, std::string_view key) {
  return dict.is_object() && dict.find(key) != dict.end();
}

std::optional<std::string> recordText(const Value& dict, std::string_view key) {
  // hasKey comes first, so a missing key (nullopt) stays apart from a stored null ("").
  if (!hasKey(dict, key)) return std::nullopt;
  return stringValue(valueFor(dict, key));
}

bool jsonNestedTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      // Brackets inside strings are not counted, and closers at depth 0 are ignored.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJSONDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::optional<Value> parseJSON(std::string_view text) {
  // Text nested deeper than kMaxJSONDepth is refused before the parser sees it.
  if (jsonNestedTooDeep(text)) return std::nullopt;
  // With exceptions off, a parse error comes back as a discarded value instead of a throw.
  Value v = Value::parse(text.begin(), text.end(), nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

Value nullsToEmptyText(const Value& v) {
  // Also applies at the top level, and builds a copy: {"a":null,"b":[1,null]} gives
  // {"a":"","b":[1,""]}.
  if (v.is_null()) return "";
  if (v.is_object()) {
    Value out = Value::object();
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = nullsToEmptyText(it.value());
    return out;
  }
  if (v.is_array()) {
    Value out = Value::array();
    for (const auto& e : v) out.push_back(nullsToEmptyText(e));
    return out;
  }
  return v;
}
