#pragma once
// What the text field and the text view both do with their caret, as tables both tests run.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "uikit/NSAttributedString.h"

namespace CaretEditing {

// Typed text, then script commands; the text and the caret (UTF-16 units) they leave.
struct Row {
  const char* typed;
  const char* commands;
  const char* text;
  std::size_t caret;
};

// Moves along the text, typing and deleting at the caret.
inline std::vector<Row> alongTheText() {
  return {
      {"abcdef", "key left\nkey left\nkey left\ntype \"X\"", "abcXdef", 4},
      {"abcdef", "key home\ntype \"X\"", "Xabcdef", 1},
      {"abcdef", "key home\nkey left\nkey right\nkey delete", "acdef", 1},
      {"abcdef", "key left\nkey left\nkey backspace", "abcef", 3},
      {"abcdef", "key home\nkey end\ntype \"X\"", "abcdefX", 7},
      {"abcdef", "key delete", "abcdef", 6},
      {"abcdef", "key home\nkey backspace", "abcdef", 0},
      {"abcdef", "key left\nkey left\ndelete 2", "abef", 2},
      {"你好世界", "key left\nkey left\ntype \"们\"", "你好们世界", 3},
      {"你好世界", "key home\nkey right\nkey delete", "你世界", 1},
      // A character outside the basic plane is two UTF-16 units and one step of the caret.
      {"a😀b", "key left\nkey left\ntype \"X\"", "aX😀b", 2},
      {"a😀b", "key home\nkey right\nkey delete", "ab", 1},
      {"a😀b", "key left\nkey backspace", "ab", 1},
      {"a😀b", "key left\nkey left\nkey right\ntype \"中\"", "a😀中b", 4},
      // Clearing takes all of it, wherever the caret stands.
      {"abcdef", "key home\nkey right\nclear\ntype \"Z\"", "Z", 1},
  };
}

// The delegate is asked about the range at the caret, in UTF-16 units: the commands, and the
// ranges and texts a delegate sees from them (from the fourth change on) and the text left.
inline const char* const kRangeCommands = "type \"😀bc\"\nkey home\nkey right\ntype \"X\"\nkey delete\nkey backspace\n";
inline void expectRangesAtTheCaret(const std::vector<std::pair<NSRange, std::string>>& seen, const std::string& text) {
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[3], std::make_pair(NSMakeRange(2, 0), std::string("X")));
  EXPECT_EQ(seen[4], std::make_pair(NSMakeRange(3, 1), std::string()));
  EXPECT_EQ(seen[5], std::make_pair(NSMakeRange(2, 1), std::string()));
  EXPECT_EQ(text, "😀c");
}

}  // namespace CaretEditing
