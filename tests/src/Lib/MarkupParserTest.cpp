// The mark-up parser: text, style and images for a table of inputs; the style lasting between
// calls; and seeded random inputs through the shared checker.
#include <gtest/gtest.h>

#include <random>

#include "Lib/MarkupParser.h"
#include "MarkupParserCheck.h"
#include "uikit/CTRunDelegate.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

namespace {

bool same(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) { return a && b && a->isEqual(*b); }

struct Case {
  const char* markup;
  const char* text;
  // Colour, outline colour and width, and font name of the last character.
  std::shared_ptr<UIColor> (*color)();
  std::shared_ptr<UIColor> (*stroke)();
  float strokeWidth;
  const char* face;
};

}  // namespace

TEST(MarkupParser, TextAndStyleOfEachInput) {
  const Case cases[] = {
      {"plain text", "plain text", UIColor::blackColor, UIColor::whiteColor, 0, "ArialMT"},
      {"a<font color=\"red\">b</font>c", "abc", UIColor::redColor, UIColor::whiteColor, 0, "ArialMT"},
      {"<font strokeColor=\"blue\" color=\"green\">x", "x", UIColor::greenColor, UIColor::blueColor, -3, "ArialMT"},
      {"<font strokeColor=\"blue\"><font strokeColor=\"none\">x", "x", UIColor::blackColor, UIColor::blueColor, 0,
       "ArialMT"},
      // Names outside the table change nothing, the outline width included.
      {"<font color=\"chartreuse\" strokeColor=\"bogus\">x", "x", UIColor::blackColor, UIColor::whiteColor, 0,
       "ArialMT"},
      {"<font color=\"red\" color=\"blue\">x", "x", UIColor::blueColor, UIColor::whiteColor, 0, "ArialMT"},
      {"<font face=\"Georgia-Bold\">x", "x", UIColor::blackColor, UIColor::whiteColor, 0, "Georgia-Bold"},
      // "Font" is not "font"; tags other than font and img are dropped.
      {"<Font color=\"red\"><b>x</b>", "x", UIColor::blackColor, UIColor::whiteColor, 0, "ArialMT"},
      // A stray "<" swallows the tag after it, so the colour never changes.
      {"a < b <font color=\"red\">c", "a c", UIColor::blackColor, UIColor::whiteColor, 0, "ArialMT"},
      // "<>" opens no tag; the text after the first "<" of a piece is dropped.
      {"x<>y", "x", UIColor::blackColor, UIColor::whiteColor, 0, "ArialMT"},
      {"l1\nl2<font\ncolor=\"red\">\nl3", "l1\nl2\nl3", UIColor::redColor, UIColor::whiteColor, 0, "ArialMT"},
      {"a\xff\xfe" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b", UIColor::blackColor, UIColor::whiteColor, 0, "ArialMT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    auto parser = MarkupParser::create();
    const NSAttributedString s = parser->attrStringFromMarkup(c.markup);
    ASSERT_EQ(s.string(), c.text);
    const NSTextAttributes a = s.attributesAtIndex(s.length() - 1);
    EXPECT_TRUE(same(a.foregroundColor, c.color()));
    EXPECT_TRUE(same(a.strokeColor, c.stroke()));
    EXPECT_EQ(a.strokeWidth, std::optional<CGFloat>(c.strokeWidth));
    ASSERT_TRUE(a.font);
    EXPECT_EQ(a.font->fontName(), c.face);
    EXPECT_EQ(a.font->pointSize(), 24);
    EXPECT_FALSE(a.runDelegate);
    EXPECT_TRUE(parser->images.empty());
  }
}

TEST(MarkupParser, ImagesBecomeSizedPlaceholders) {
  auto parser = MarkupParser::create();
  const NSAttributedString s = parser->attrStringFromMarkup(
      "😀ab<img src=\"a.png\" width=\"40\" height=\"30\">c<img width=\"5\" width=\"7\">");
  EXPECT_EQ(s.string(), "😀ab c ");
  ASSERT_EQ(parser->images.size(), 2u);
  // Locations count UTF-16 units: the emoji is two.
  EXPECT_EQ(parser->images[0], (Value{{"width", 40}, {"height", 30}, {"fileName", "a.png"}, {"location", 4}}));
  EXPECT_EQ(parser->images[1], (Value{{"width", 7}, {"height", 0}, {"fileName", ""}, {"location", 6}}));
  const NSTextAttributes a = s.attributesAtIndex(4);
  ASSERT_TRUE(a.runDelegate);
  EXPECT_FALSE(a.font);
  EXPECT_FALSE(a.foregroundColor);
  EXPECT_EQ(a.runDelegate->width(), 40);
  EXPECT_EQ(a.runDelegate->ascent(), 30);
  EXPECT_EQ(a.runDelegate->descent(), 0);
  EXPECT_EQ(s.attributesAtIndex(5).font->fontName(), "ArialMT");
}

TEST(MarkupParser, StyleAndImagesLastFromOneCallToTheNext) {
  auto parser = MarkupParser::create();
  parser->attrStringFromMarkup("<font color=\"red\" strokeColor=\"blue\"><img width=\"1\" height=\"2\">");
  EXPECT_EQ(parser->attrStringFromMarkup("").length(), 0u);
  const NSAttributedString s = parser->attrStringFromMarkup("x<img>");
  EXPECT_TRUE(same(s.attributesAtIndex(0).foregroundColor, UIColor::redColor()));
  EXPECT_EQ(s.attributesAtIndex(0).strokeWidth, std::optional<CGFloat>(-3));
  ASSERT_EQ(parser->images.size(), 2u);
  EXPECT_EQ(parser->images[1]["location"], 1);
}

TEST(MarkupParser, TheRunDelegateReleasesItsSizesOnce) {
  static int released = 0;
  released = 0;
  CTRunDelegateCallbacks callbacks;
  callbacks.getWidth = widthCallback;
  callbacks.dealloc = [](Value& ref) {
    ++released;
    deallocCallback(ref);
  };
  {
    auto d = CTRunDelegate::CTRunDelegateCreate(callbacks, Value{{"width", 12}});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width(), 12);
    EXPECT_EQ(d->ascent(), 0);  // no callback given
    callbacks.version = 2;
    EXPECT_FALSE(CTRunDelegate::CTRunDelegateCreate(callbacks, Value()));
  }
  EXPECT_EQ(released, 1);
}

// Random mixes of the characters and fragments that matter to the cut, with bytes that are not
// UTF-8, checked against the reference.
TEST(MarkupParser, SeededRandomInputsHoldTheInvariants) {
  const std::vector<std::string> parts = {
      "<", ">", "a", " ", "\n", "中", "😀", "\xff", "\xe4\xb8", "\"", "=", "font", "img", "<font color=\"red\">",
      "<img src=\"x\" width=\"3\" height=\"4\">", "</font>", "<>", "<img", "width=\"", "strokeColor=\"none\"", "face=\""};
  std::mt19937 random(20260101);
  for (int n = 0; n < 20000; ++n) {
    std::string input;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) input += parts[random() % parts.size()];
    const std::string failure = checkMarkupParser(input);
    ASSERT_EQ(failure, "") << "input #" << n << ": " << input;
  }
}
