// The judging rules of the training screen (and of the demo server's scoring), one table per kind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "KpZJudging.h"
#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"

#include <pango/pango.h>

using namespace KpZJudging;

TEST(Judging, FillInBlanks) {
  struct Case {
    std::string content, typed;
    bool right;
  };
  const Case cases[] = {
      {"apple^apples", "apple", true},
      {"apple^apples", "apples", true},
      {"apple^apples", "apple^apples", true},
      {"apple^apples", "apple^pear", false},
      {"apple^apples", "Apple", false},                // case counts
      {"apple^apples", "apple ^ apples", false},       // pieces are not trimmed one by one
      {"apple", "  apple\n", true},                    // the whole text is trimmed, newlines too
      {"apple", "\u3000apple\u3000", true},            // ideographic spaces too
      {"ice cream", "ice cream", true},                // inner blanks stay
      {"ice cream", "icecream", false},
      {"red,blue", "red", true},                       // a comma in the content splits it as well
      {"red,blue", "red,blue", false},
      {"apple.", "apple", false},
      {"apple.", "apple.", true},
      {"苹果", "苹果", true},
      {"苹果", "苹 果", false},
      {"apple", "   ", false},                         // spaces only: judged, not empty
      {"apple", "apple\xC0\xA0", false},               // an overlong space is no space
      {"apple", "\x85" "apple", false},                  // nor a stray byte that names one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isFillInRight(acceptedAnswerText(c.content), c.typed), c.right) << c.content << " / [" << c.typed << "]";
  }
  EXPECT_EQ(acceptedAnswerText("apple^apples"), "apple,apples");
  EXPECT_EQ(fillInAnswer("77", "   "), "77|");
  EXPECT_EQ(fillInAnswer("77", " apple \n"), "77|apple");
  // Read-only pages mark a stored answer by the rule that scored it.
  EXPECT_FALSE(isStoredBlankRight("Apple", "apple"));
  EXPECT_TRUE(isStoredBlankRight("apple", "apple^apples"));
  EXPECT_TRUE(isStoredBlankRight("apples", "apple^apples"));
  EXPECT_FALSE(isStoredBlankRight("apple^pear", "apple^apples"));
  EXPECT_TRUE(isStoredBlankRight("apple", "apple"));
}

TEST(Judging, ChoiceTagsDecodeWithinTheGroup) {
  const std::vector<std::size_t> options = {3, 4};  // question 0 has 3 options, question 1 has 4
  struct Case {
    int tag;
    bool valid;
    int question, option;
  };
  for (const Case& c : {Case{10023, true, 1, 3}, Case{10010, true, 0, 0}, Case{10013, false, -1, -1},
                        Case{10024, false, -1, -1}, Case{10030, false, -1, -1}, Case{10009, false, -1, -1},
                        Case{0, false, -1, -1}}) {
    const auto t = decodeOptionTag(c.tag, options);
    ASSERT_EQ(t.has_value(), c.valid) << c.tag;
    if (t) {
      EXPECT_EQ(t->question, c.question);
      EXPECT_EQ(t->option, c.option);
    }
  }
  EXPECT_EQ(optionTag(1, 3), 10023);
  EXPECT_EQ(choiceAnswer("501"), "501");
}

TEST(Judging, MarkersAndTheDropTest) {
  EXPECT_EQ(marker(1), "⑴");
  EXPECT_EQ(marker(20), "⒇");
  EXPECT_EQ(marker(0), "");
  EXPECT_FALSE(marker(21));
  EXPECT_FALSE(marker(-1));
  EXPECT_EQ(fillMarker("He ⑴ up, ⑵ tea.", 2, "has"), "He ⑴ up, has tea.");

  // A marker 20 wide at x 100: the test widens it by its width on both sides, not in height.
  const Box r{100, 50, 20, 16};
  struct Case {
    double x, y;
    bool hit;
  };
  for (const Case& c : {Case{81, 60, true}, Case{80, 60, false}, Case{139, 60, true}, Case{140, 60, false},
                        Case{110, 50, false}, Case{110, 51, true}, Case{110, 66, false}}) {
    EXPECT_EQ(checkPointIsInRect(c.x, c.y, r), c.hit) << c.x << "," << c.y;
  }
}

TEST(Judging, MarkerRectangleSitsOnTheLastLineOfItsPrefix) {
  // A fixed-pitch metric: every character 10 wide, lines 20 high, wrapping at the width.
  const Measure measure = [](const std::string& text, double maxWidth, double, bool) {
    double lines = 0, widest = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = text.find('\n', start);
      std::size_t count = 0;
      for (std::size_t i = start; i < (end == std::string::npos ? text.size() : end); ++i) {
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
      }
      const double width = 10.0 * static_cast<double>(count);
      lines += std::max(1.0, std::ceil(width / maxWidth));
      widest = std::max(widest, std::min(width, maxWidth));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return Box{0, 0, widest, 20 * lines};
  };
  const Box label{10, 60, 100, 0};
  struct Case {
    std::string text;
    double x, y;
  };
  const Case cases[] = {
      {"abc⑴", 10 + 30, 60},                  // first line
      {"abcdefghijklm⑴", 10 + 30, 80},        // wrapped: 13 characters, the marker 30 into line 2
      {"ab\ncd⑴", 10 + 20, 80},               // after a line break
      {"⑴ starts", 10, 60},                   // nothing before it
  };
  for (const auto& c : cases) {
    const auto rect = markerRect(c.text, 1, label, measure);
    ASSERT_TRUE(rect) << c.text;
    EXPECT_DOUBLE_EQ(rect->x, c.x) << c.text;
    EXPECT_DOUBLE_EQ(rect->y, c.y) << c.text;
    EXPECT_DOUBLE_EQ(rect->height, 20) << c.text;
  }
  EXPECT_FALSE(markerRect("no marker", 1, label, measure));
}

// With the app's own text service: a chip dropped on the centre of a marker as the label draws it
// lands on that marker, wherever the marker starts its line.
TEST(Judging, ADropOnTheDrawnMarkerHitsItsRectangle) {
  const auto font = UIFont::systemFontOfSize(13);
  const double width = 335;
  const Measure measure = [font](const std::string& s, double w, double h, bool byChar) {
    const CGSize size =
        TextLayout::measure(s, font, w, 0, byChar ? NSLineBreakMode::ByCharWrapping : NSLineBreakMode::ByWordWrapping);
    return Box{0, 0, size.width, std::min(size.height, h)};
  };
  const char* texts[] = {
      "I have an ⑴ in my bag.",
      "⑴ morning, Miss White!",
      "—What colour is it?\n⑴. I like it.",
      "Look at me!\n\n⑴ is my hat.",
      "Line one\nline two ⑴ here.",
      "This is my friend. Her name is Amy. She likes apples and bananas very much, and she reads every morning.\n⑴ too.",
      "小明的书包里有一把尺子。\n⑴两支铅笔。",
      // Every break the label makes a new line at, as texts from the server may carry them.
      "—What colour is it?\r\n⑴. I like it.",
      "Look at me!\r\n\r\nThis is my hat.\r\n⑴ is my bag.",
      "—What colour is it?\r⑴. I like it.",
      "—What colour is it?\u2028⑴. I like it.",
      "—What colour is it?\u2029⑴. I like it.",
  };
  for (const std::string text : texts) {
    TextLayoutOptions options;
    options.font = font;
    options.width = width;
    options.lineBreakMode = NSLineBreakMode::ByCharWrapping;
    const auto layout = TextLayout::makeLayout(NSAttributedString(text), options);
    PangoRectangle drawn;
    pango_layout_index_to_pos(layout.get(), static_cast<int>(text.find(*marker(1))), &drawn);
    const Box label{20, 50, width, TextLayout::measure(text, font, width, 0, NSLineBreakMode::ByCharWrapping).height};
    const double cx = label.x + (drawn.x + drawn.width / 2.0) / PANGO_SCALE;
    const double cy = label.y + (drawn.y + drawn.height / 2.0) / PANGO_SCALE;
    const auto rect = markerRect(text, 1, label, measure);
    ASSERT_TRUE(rect) << text;
    EXPECT_TRUE(checkPointIsInRect(cx, cy, *rect))
        << text << ": drawn at (" << cx << ", " << cy << "), rectangle (" << rect->x << ", " << rect->y << ", "
        << rect->width << ", " << rect->height << ")";
  }
}

TEST(Judging, DragPlacements) {
  const auto all = [](long long) { return true; };
  const auto only = [](long long n) { return [n](long long m) { return m == n; }; };
  struct Case {
    const char* name;
    long long type;
    std::string blank;
    long long isCorrect;
    std::string text;
    std::function<bool(long long)> hits;
    DragDrop::Kind kind;
    bool right;
    long long markerNumber;
    std::string answer;
  };
  const Case cases[] = {
      {"one blank, right option", 1, "0", 1, "I have an ⑴.", only(1), DragDrop::Kind::Placed, true, 1, "9|"},
      {"one blank, wrong option", 1, "0", 0, "I have an ⑴.", only(1), DragDrop::Kind::Placed, false, 1, "9|"},
      {"one blank, closed", 1, "0", 1, "I have an apple.", all, DragDrop::Kind::Ignored, false, 0, ""},
      {"one blank, missed", 1, "0", 1, "I have an ⑴.", only(2), DragDrop::Kind::Ignored, false, 0, ""},
      {"own blank ⑵", 3, "1", 0, "⑴ ⑵ ⑶", only(2), DragDrop::Kind::Placed, true, 2, "9|1"},
      {"another blank ⑴", 3, "1", 0, "⑴ ⑵ ⑶", only(1), DragDrop::Kind::Placed, false, 1, "9|0"},
      {"own blank filled, ⑶", 3, "1", 0, "⑴ has ⑶", only(3), DragDrop::Kind::Placed, false, 3, "9|2"},
      {"negative index", 3, "-1", 0, "⑴ ⑵ ⑶", all, DragDrop::Kind::BadIndex, false, 0, ""},
      {"index past the markers", 3, "20", 0, "⑴ ⑵ ⑶", all, DragDrop::Kind::Ignored, false, 0, ""},
      {"nothing hit", 3, "0", 0, "⑴ ⑵ ⑶", only(7), DragDrop::Kind::Ignored, false, 0, ""},
      {"other question type", 5, "0", 1, "⑴", all, DragDrop::Kind::Ignored, false, 0, ""},
  };
  for (const auto& c : cases) {
    const auto drop = judgeDrop(c.type, "9", c.blank, c.isCorrect, 4, c.text, c.hits);
    EXPECT_EQ(drop.kind, c.kind) << c.name;
    EXPECT_EQ(drop.right, c.right) << c.name;
    EXPECT_EQ(drop.markerNumber, c.markerNumber) << c.name;
    EXPECT_EQ(drop.answer, c.answer) << c.name;
  }
  // Markers are tried up to the number of options only.
  EXPECT_EQ(judgeDrop(3, "9", "0", 0, 2, "⑴x ⑵x ⑶", only(3)).kind, DragDrop::Kind::Ignored);
}

TEST(Judging, StoredAnswersSplitAtTheFirstBar) {
  EXPECT_EQ(splitAnswer("12|a|b"), (std::pair<std::string, std::string>{"12", "a|b"}));
  EXPECT_EQ(splitAnswer("12"), (std::pair<std::string, std::string>{"12", ""}));
  EXPECT_EQ(splitAnswer("12|"), (std::pair<std::string, std::string>{"12", ""}));
}
