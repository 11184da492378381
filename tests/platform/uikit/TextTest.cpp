// Text measurement relations (the numbers depend on the font; the relations do not) and styled
// text over UTF-16 ranges.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include "UikitTest.h"
#include "uikit/NSAttributedString.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"

namespace {

class TextTest : public UikitTest {};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(TextTest, WrappedLabelGrowsWithItsTextAndStaysInsideItsWidth) {
  for (const std::string unit : {"word ", "汉字"}) {
    SCOPED_TRACE(unit);
    auto label = UILabel::create(CGRectMake(0, 0, 120, 20));
    label->setFont(UIFont::systemFontOfSize(12));
    label->setNumberOfLines(0);
    double lastHeight = 0;
    for (int n : {1, 10, 40}) {
      label->setText(repeat(unit, n));
      CGSize s = label->sizeThatFits({120, 0});
      EXPECT_LE(s.width, 120);
      EXPECT_GT(s.height, 0);
      if (n > 1) {
        EXPECT_GT(s.height, lastHeight);
      }
      lastHeight = s.height;
    }
    // One line does not wrap: sizeToFit gives the whole line.
    label->setNumberOfLines(1);
    label->sizeToFit();
    EXPECT_GT(label->frame().size.width, 120);
    EXPECT_LT(label->frame().size.height, lastHeight);
  }
}

// The size a label's text needs within `size`, as the screens ask for it: lines from the origin,
// the font's leading, the last visible line truncated.
CGSize textBounds(const UILabel& label, CGSize size) {
  NSTextAttributes attributes;
  attributes.font = label.font();
  return boundingRectWithSize(label.text(), size,
                              NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading |
                                  NSStringDrawingTruncatesLastVisibleLine,
                              attributes)
      .size;
}

TEST_F(TextTest, BoundingRectHeightZeroIsUnlimitedAndALimitCutsWholeLines) {
  auto label = UILabel::create();
  label->setFont(UIFont::systemFontOfSize(13));
  label->setText(repeat("Listen and repeat 听一听说一说 ", 12));
  CGSize unlimited = textBounds(*label, {150, 0});
  CGSize huge = textBounds(*label, {150, 3.4e38});
  EXPECT_EQ(unlimited, huge);
  EXPECT_LE(unlimited.width, 150);
  double line = textBounds(*label, {10000, 0}).height;
  EXPECT_GT(unlimited.height, 5 * line);

  CGSize limited = textBounds(*label, {150, 3.5 * line});
  EXPECT_LE(limited.height, 3.5 * line);
  EXPECT_GE(limited.height, 2.5 * line);
  EXPECT_LE(limited.width, 150);
  // A limit smaller than one line still gives one (truncated) line.
  EXPECT_NEAR(textBounds(*label, {150, 1}).height, line, 0.5);
  EXPECT_EQ(textBounds(*UILabel::create(), {150, 0}), CGSizeMake(0, 0));
  // A width too large to wrap at measures like no width at all.
  EXPECT_EQ(TextLayout::measure(label->text(), label->font(), 3.4e38, 0), TextLayout::measure(label->text(), label->font(), 0, 0));
}

TEST_F(TextTest, CharacterWrappingFillsLinesAtLeastAsFullAsWordWrapping) {
  NSTextAttributes attrs;
  attrs.font = UIFont::systemFontOfSize(14);
  const std::string text = "internationalisation makes long words; they still fit the width";
  for (auto mode : {NSLineBreakMode::ByWordWrapping, NSLineBreakMode::ByCharWrapping}) {
    auto style = std::make_shared<NSParagraphStyle>();
    style->lineBreakMode = mode;
    attrs.paragraphStyle = style;
    CGRect r = boundingRectWithSize(text, {60, 0}, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading, attrs);
    EXPECT_LE(r.size.width, 60);
  }
  auto word = std::make_shared<NSParagraphStyle>(), chars = std::make_shared<NSParagraphStyle>();
  chars->lineBreakMode = NSLineBreakMode::ByCharWrapping;
  attrs.paragraphStyle = word;
  double wordHeight = boundingRectWithSize(text, {60, 0}, NSStringDrawingUsesLineFragmentOrigin, attrs).size.height;
  attrs.paragraphStyle = chars;
  double charHeight = boundingRectWithSize(text, {60, 0}, NSStringDrawingUsesLineFragmentOrigin, attrs).size.height;
  EXPECT_LE(charHeight, wordHeight);
  // Without the line-fragment origin the text is one line, whatever the width.
  double oneLine = boundingRectWithSize(text, {60, 0}, 0, attrs).size.height;
  EXPECT_LT(oneLine, charHeight);
}

TEST_F(TextTest, AWordBrokenAcrossLinesGetsNoHyphen) {
  const std::string text = "internationalisation";
  for (auto mode : {NSLineBreakMode::ByWordWrapping, NSLineBreakMode::ByCharWrapping}) {
    TextLayoutOptions o;
    o.font = UIFont::systemFontOfSize(14);
    o.width = 60;
    o.lineBreakMode = mode;
    auto layout = TextLayout::makeLayout(NSAttributedString(text), o);
    ASSERT_GT(pango_layout_get_line_count(layout.get()), 1);
    // The first line is as wide as its own characters on one line, with nothing drawn after them.
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout.get(), 0);
    PangoRectangle ink, logical;
    pango_layout_line_get_extents(first, &ink, &logical);
    const std::string part = text.substr(0, static_cast<std::size_t>(first->length));
    EXPECT_NEAR(double(logical.width) / PANGO_SCALE, TextLayout::measure(part, o.font).width, 0.5) << part;
  }
}

TEST_F(TextTest, ANulIsMeasuredAsNothingAndTheTextAfterItCounts) {
  using namespace std::string_literals;
  const auto font = UIFont::systemFontOfSize(14);
  struct Case { std::string withNul, without; };
  for (const auto& c : {Case{"abc\0defgh"s, "abcdefgh"}, {"\0中文 words"s, "中文 words"}, {"end\0"s, "end"},
                        {"a\0\0b"s, "ab"}}) {
    SCOPED_TRACE(c.without);
    EXPECT_NEAR(TextLayout::measure(c.withNul, font).width, TextLayout::measure(c.without, font).width, 0.01);
    EXPECT_EQ(TextLayout::measure(repeat(c.withNul + " ", 20), font, 100).height,
              TextLayout::measure(repeat(c.without + " ", 20), font, 100).height);
  }
  // Styles after the NUL stay on their own characters.
  NSTextAttributes huge;
  huge.font = UIFont::systemFontOfSize(30);
  NSTextAttributes small;
  small.font = font;
  NSAttributedString styled("ab\0cd"s, small);
  styled.addAttributes(huge, NSMakeRange(4, 1));
  NSAttributedString plain("abcd", small);
  plain.addAttributes(huge, NSMakeRange(3, 1));
  EXPECT_NEAR(TextLayout::measure(styled, {}).width, TextLayout::measure(plain, {}).width, 0.01);
}

TEST_F(TextTest, AWordWiderThanTheLineBreaksInsideIt) {
  const auto font = UIFont::systemFontOfSize(17);
  TextLayoutOptions o;
  o.font = font;
  o.width = 200;
  const double oneLine = TextLayout::measure("a", font).height;
  // Wide enough on one line to overflow the text service's units: every character still shows.
  for (std::size_t n : {std::size_t(60), std::size_t(300000)}) {
    const NSAttributedString word(std::string(n, 'a'));
    const double charsALine = 200 / TextLayout::measure("aaaaaaaaaa", font).width * 10;
    const int lines = TextLayout::lineCount(word, o);
    EXPECT_GE(lines, static_cast<int>(0.98 * double(n) / charsALine)) << n;
    EXPECT_LE(lines, static_cast<int>(double(n) / (charsALine - 1)) + 1) << n;
    EXPECT_NEAR(TextLayout::measure(word, o).height, lines * oneLine, lines * oneLine * 0.01) << n;
  }
}

TEST_F(TextTest, AttributesFollowUtf16RangesThroughChineseAndNonBmpText) {
  // "中文" = 2 units, the emoji = 2 units (a surrogate pair), "ab" = 2 units.
  NSAttributedString text("中文😀ab");
  ASSERT_EQ(text.length(), 6u);
  NSTextAttributes red;
  red.foregroundColor = UIColor::redColor();
  text.addAttributes(red, NSMakeRange(4, 2));
  NSTextAttributes big;
  big.font = UIFont::systemFontOfSize(15);
  text.addAttributes(big, NSMakeRange(0, 4));
  EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(4, 2)).string(), "ab");
  EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(2, 2)).string(), "😀");
  EXPECT_EQ(text.attributesAtIndex(3).foregroundColor, nullptr);
  EXPECT_EQ(text.attributesAtIndex(3).font, big.font);
  EXPECT_EQ(text.attributesAtIndex(4).foregroundColor, red.foregroundColor);
  EXPECT_EQ(text.attributesAtIndex(5).font, nullptr);

  // Ranges shift with edits before them; a range past the end is clamped.
  text.replaceCharactersInRange(NSMakeRange(0, 2), "x");
  EXPECT_EQ(text.string(), "x😀ab");
  EXPECT_EQ(text.attributesAtIndex(3).foregroundColor, red.foregroundColor);
  EXPECT_EQ(text.attributesAtIndex(2).foregroundColor, nullptr);
  text.addAttributes(red, NSMakeRange(4, 100));
  EXPECT_EQ(text.length(), 5u);
  EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(3, 100)).string(), "ab");

  // The bigger font on the first characters makes the measured text taller.
  NSTextAttributes small;
  small.font = UIFont::systemFontOfSize(10);
  NSAttributedString plain("中文😀ab", small);
  NSAttributedString styled = plain;
  NSTextAttributes huge;
  huge.font = UIFont::systemFontOfSize(30);
  styled.addAttributes(huge, NSMakeRange(2, 2));
  TextLayoutOptions o;
  EXPECT_GT(TextLayout::measure(styled, o).height, TextLayout::measure(plain, o).height);
}

TEST_F(TextTest, LabelShrinksItsFontToFitButNotBelowTheMinimumScale) {
  auto label = UILabel::create(CGRectMake(0, 0, 80, 20));
  label->setFont(UIFont::systemFontOfSize(20));
  label->setText("a rather long title");
  EXPECT_EQ(label->effectiveFontSize(), 20);
  label->adjustsFontSizeToFitWidth = true;
  label->minimumScaleFactor = 0.3;
  double shrunk = label->effectiveFontSize();
  EXPECT_LT(shrunk, 20);
  EXPECT_GE(shrunk, 6);
  label->setText("a");
  EXPECT_EQ(label->effectiveFontSize(), 20);
}

}  // namespace
