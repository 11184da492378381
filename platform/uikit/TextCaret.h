#pragma once
// Caret steps in editable text, shared by the text field and the text view. Positions count
// UTF-16 units (as delegates' ranges do); a character outside the basic plane (a surrogate pair)
// is one step, and no position falls inside one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "uikit/UIResponder.h"

namespace TextCaret {

// How wide a caret is drawn.
inline constexpr double kWidth = 2;

// The position one character before and after `at`.
std::size_t before(const std::u16string& text, std::size_t at);
std::size_t after(const std::u16string& text, std::size_t at);
// Whether `at` falls between the two halves of a surrogate pair.
bool insidePair(const std::u16string& text, std::size_t at);
// `at` kept inside the text, moved to the start of a surrogate pair it would split.
std::size_t onCharacter(const std::u16string& text, std::size_t at);

// Where a move along the text takes the caret from `at`: Left and Right one character, Home
// and End to the ends. Up and Down are moves between lines, not along the text: none.
std::optional<std::size_t> along(const std::u16string& text, std::size_t at, UIResponder::CaretMove move);

// Between a UTF-16 position and the byte offset of the same place in the UTF-8 text.
std::size_t byteOffset(std::string_view utf8, std::size_t utf16Position);
std::size_t utf16Position(std::string_view utf8, std::size_t byteOffset);

}  // namespace TextCaret
