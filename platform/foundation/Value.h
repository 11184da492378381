#pragma once
// Value: the decoded form of every web reply, request field dictionary and user-defaults value,
// with conversions that read it the way the phone platform's NSNumber/NSString accessors did.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

using Value = nlohmann::json;

// Leading-integer parse of text ("12abc" -> 12, " 7" -> 7, "abc" -> 0); numbers truncate;
// true -> 1; null, missing, arrays and objects -> 0. Saturates at the int range.
int intValue(const Value& v);
long long longLongValue(const Value& v);
// Leading-decimal parse of text; numbers as they are; true -> 1.
double floatValue(const Value& v);
double doubleValue(const Value& v);
// Text: true when, after blanks, signs and leading zeros, it starts with Y, y, T, t or 1-9.
// Numbers: non-zero. Everything else false.
bool boolValue(const Value& v);
// What "%@" prints: 1 -> "1", 2.5 -> "2.5", true -> "1", null -> "<null>", text as it is,
// arrays and objects as compact JSON.
std::string describe(const Value& v);
// The value as text for a request field or a label: text as it is, numbers and booleans as
// `describe`, null -> "".
std::string stringValue(const Value& v);
// Text length in UTF-16 code units, as the platform counts it.
std::size_t utf16Length(std::string_view utf8);

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);
// Clamp a UTF-16 range to the text and return it as UTF-8.
std::string utf16Substring(std::string_view utf8, std::size_t location, std::size_t length);
// The byte offset in `utf8` of the UTF-16 position `index` (clamped to the end).
std::size_t utf8OffsetOfUtf16(std::string_view utf8, std::size_t index);

// The member `key` of an object, or a null value when `dict` is no object or has no such key.
const Value& valueFor(const Value& dict, std::string_view key);
bool hasKey(const Value& dict, std::string_view key);

// Record text rule: nullopt for a missing key, "" for a JSON null, describe() for numbers and
// booleans, the text itself otherwise (arrays and objects as compact JSON).
std::optional<std::string> recordText(const Value& dict, std::string_view key);

// Parses JSON text; a parse error gives nullopt (never throws).
std::optional<Value> parseJSON(std::string_view text);

// Replaces every null inside objects and arrays with "" (user defaults cannot hold nulls).
Value nullsToEmptyText(const Value& v);
