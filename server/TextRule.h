#pragma once
// What the server takes as text: valid UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) without control characters. Tab and line breaks are text where a text may have lines
// (a feedback); a name or nickname is one line (no tab, CR, LF, nor the line and paragraph
// separators U+2028 and U+2029), holds none of the marks that reorder or hide what others see
// (direction controls and U+FEFF, refused wherever they stand; and every other character Unicode
// says to show as nothing, its Default_Ignorable_Code_Point, tags and zero-width spaces among
// them, which are trimmed at the name's ends), and has at least one
// character that shows of its own (not only blanks, fillers or combining accents). A joiner or a
// variation selector straight after a visible character stays: emoji sequences are made of them.
// Bytes that break this would be stored as they came and shown to others as replacement marks or
// invisible characters, so they are refused. Unicode's properties come from ICU.
#include <string>
#include <string_view>

namespace TextRule {

enum class Lines { Allowed, None };

bool acceptable(std::string_view text, Lines lines);

// Whether `text` is made only of blanks and characters that show nothing ("" included).
bool showsNothing(std::string_view text);

// `text` without the blanks at its ends: every character Unicode counts as white space (ASCII
// blanks and line breaks, U+00A0, U+3000, U+2000 to U+200A, U+2028, U+2029, ...).
std::string trimBlanks(std::string_view text);

// A name as it is checked and stored: without the blanks and the characters that show nothing at
// its ends (not the direction marks, which are refused). A name that shows nothing at all is given back with only its blanks trimmed, so that
// it is refused as such rather than taken for an empty one.
std::string trimName(std::string_view text);

// The refusal of a field that is not acceptable even where lines are.
inline constexpr const char* kBadText = "内容含有无法识别的字符或控制字符，请修改后重试";

// The refusal of a one-line field that `acceptable` refused: the field's own `lineMessage` when it
// holds a tab or a line break, kBadText for the rest (a mark that reorders or hides text, a name
// that shows nothing).
inline const char* oneLineRefusal(std::string_view text, const char* lineMessage) {
  const bool breaks = text.find_first_of("\t\r\n") != std::string_view::npos ||
                      text.find("\u2028") != std::string_view::npos || text.find("\u2029") != std::string_view::npos;
  return breaks ? lineMessage : kBadText;
}

}  // namespace TextRule
