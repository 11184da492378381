// The HTML converter: what markup becomes which styled text, and that nothing active survives.
#include <gtest/gtest.h>

#include "foundation/Value.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "web/HTMLConverter.h"

namespace {

// Sets baseFontSize first because em sizes and headings scale from it. When convert returns
// nothing, the failure is recorded without stopping the test, and an empty HTMLContent comes back
// so later checks report a mismatch instead of reading an empty optional.
HTMLContent convert(const std::string& html, double base = 12) {
  HTMLConverter converter;
  converter.baseFontSize = base;
  auto out = converter.convert(html);
  EXPECT_TRUE(out.has_value()) << html;
  return out ? *out : HTMLContent{};
}

// Attributes at the first occurrence of `word` in the text.
NSTextAttributes at(const NSAttributedString& text, const std::string& word) {
  // Searches in UTF-16 because attributesAtIndex takes a UTF-16 index: in "中x" the "x" is at byte
  // 3 but at index 1. A missing word records a failure and falls back to index 0.
  auto whole = toUtf16(text.string());
  auto pos = whole.find(toUtf16(word));
  EXPECT_NE(pos, std::u16string::npos) << "\"" << word << "\" not in \"" << text.string() << "\"";
  return text.attributesAtIndex(pos == std::u16string::npos ? 0 : pos);
}

// Compares within 1e-3 because components such as 128/255 are not exact; a null colour never
// matches.
bool sameColor(const std::shared_ptr<UIColor>& c, double r, double g, double b) {
  return c && std::abs(c->red() - r) < 1e-3 && std::abs(c->green() - g) < 1e-3 && std::abs(c->blue() - b) < 1e-3;
}

}  // namespace

// Each block end and each <br> gives one newline. Runs of white space collapse to one space and
// are trimmed everywhere except <pre>. List items get a marker or a number, and known references
// decode while unknown ones stay as written.
TEST(HTMLConverter, BlocksLineBreaksAndWhitespace) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"a<br>b<br/>c", "a\nb\nc"},
      {"  lots   of\n\t space  ", "lots of space"},
      {"<div>x</div>y", "x\ny"},
      {"<p>open<p>second", "open\nsecond"},
      {"<ul><li>a<li>b</ul>", "\xE2\x80\xA2 a\n\xE2\x80\xA2 b"},
      {"<ol><li>a</li><li>b</li></ol>", "1. a\n2. b"},
      {"<pre>keep  \n  this</pre>", "keep  \n  this"},
      {"Tom &amp; Jerry &lt;3 &#20013;&#x6587; &nbsp;&bogus;", "Tom & Jerry <3 中文 \xC2\xA0&bogus;"},
      {"a < b and <3", "a < b and <3"},
      {"<b>unclosed <i>tags", "unclosed tags"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(c.html).text.string(), c.text) << c.html;
}

TEST(HTMLConverter, MalformedMarkupIsMendedNotFatal) {
  // Builds "before", depth opening tags, " deep ", depth closing tags, then "after"; nested(2,
  // "<i>", "</i>") is "before<i><i> deep </i></i>after".
  auto nested = [](int depth, const char* open, const char* close) {
    std::string html = "before";
    for (int i = 0; i < depth; ++i) html += open;
    html += " deep ";
    for (int i = 0; i < depth; ++i) html += close;
    return html + "after";
  };
  // An unterminated quoted attribute swallows the rest of the input, so that case shows no text at
  // all, and a NUL byte reads as a space. The nesting cases put the depth limit between 200 and
  // 300. The 20000-deep case must still return, keeping only the text before the limit.
  struct Case {
    std::string html;
    const char* text;
  } cases[] = {
      // Unclosed, misnested and stray end tags.
      {"<b>bold <i>both", "bold both"},
      {"<p>one<p>two<div>three", "one\ntwo\nthree"},
      {"<b><i>x</b>y</i>z", "xyz"},
      {"</p>stray close", "stray close"},
      {"a</b>c</div>d", "acd"},
      {"<table><tr><td>a<td>b<tr><td>c</table>", "a b\nc"},
      {"<ul><li>a<ul><li>b</ul><li>c</ul>", "\xE2\x80\xA2 a\n\xE2\x80\xA2 b\n\xE2\x80\xA2 c"},
      {"<html><body><p>a</p></body></html>tail", "a\ntail"},
      {"<a href=\"unterminated>text</a>after", ""},
      // A "<" or ">" that starts no tag is text, at the start too.
      {"<3 love", "<3 love"},
      {"<<b>y</b>", "<y"},
      {"a < b > c", "a < b > c"},
      {"<>", "<>"},
      // Character references: every named one the language has; unknown and unterminated ones
      // stay as written; markup written as references stays text.
      {"&eacute;&hearts;&#20013;&#x4e2d; &bogus; &amp AT&T", "\xC3\xA9\xE2\x99\xA5中中 &bogus; &amp AT&T"},
      {"&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"},
      {"&#0;&#xD800;&#1114112;x", "x"},
      // Comments, declarations and processing instructions show nothing, closed or not.
      {"<!DOCTYPE html><!-- c -->x<?php echo 1 ?>", "x"},
      {"a<!-- never closed", "a"},
      {std::string("a\0b", 3), "a b"},
      // Nesting: deep content within the parser's limit shows; past it the parser stops there.
      {nested(200, "<i>", "</i>"), "before deep after"},
      {nested(300, "<b>", "</b>"), "before"},
      {nested(20000, "<div>", "</div>"), "before"},
  };
  for (const auto& c : cases) {
    // Only the first 60 bytes label a failure, since the nesting cases run to thousands of bytes.
    SCOPED_TRACE(c.html.substr(0, 60));
    EXPECT_EQ(convert(c.html).text.string(), c.text);
  }
}

// Text inside head, comments, scripts in either case, frames, objects, form controls, display:none
// spans and a script left open at the end must not show. The uppercase SCRIPT's string holds no
// literal end tag, so that script runs to </SCRIPT>. The title goes to out.title instead of the
// text, and neither the event attributes nor the iframe's src add links or images.
TEST(HTMLConverter, ScriptsStylesAndActivePartsLeaveNothing) {
  auto out = convert(
      "<html><head><title>T</title><style>body{color:red}</style>"
      "<script>document.write('HACKED')</script></head>"
      "<body onload=\"alert(1)\"><!-- <b>comment</b> -->"
      "<SCRIPT type='text/javascript'>var x = '</scr' + 'ipt>';</SCRIPT>"
      "<p onclick=\"steal()\">visible</p><iframe src=\"http://evil/\">frame text</iframe>"
      "<object data=\"x.swf\">fallback</object><select><option>opt</option></select>"
      "<span style=\"display:none\">hidden</span><textarea>area</textarea>"
      "<script>unterminated");
  EXPECT_EQ(out.text.string(), "visible");
  EXPECT_EQ(out.title, "T");
  EXPECT_TRUE(out.links.empty());
  EXPECT_TRUE(out.images.empty());
}

TEST(HTMLConverter, StylesBecomeAttributes) {
  auto out = convert(
      "<p>plain <b>bold</b> <strong>strong</strong> <u>under</u></p>"
      "<p><font color=\"#ff0000\" size=\"5\">big red</font> <span style=\"color: rgb(0, 128, 0); font-size: 20px\">green20</span>"
      " <span style='font-weight:700;font-size:2em'>heavy</span> <font color=blue>blue</font></p>"
      "<h1>Title</h1><p style=\"text-align:center\">mid</p><p align=right>side</p>",
      12);
  EXPECT_EQ(out.text.string(), "plain bold strong under\nbig red green20 heavy blue\nTitle\nmid\nside");

  auto plain = at(out.text, "plain");
  ASSERT_TRUE(plain.font);
  EXPECT_DOUBLE_EQ(plain.font->pointSize(), 12);
  EXPECT_FALSE(plain.font->isBold());
  EXPECT_TRUE(sameColor(plain.foregroundColor, 0, 0, 0));
  EXPECT_TRUE(at(out.text, "bold").font->isBold());
  EXPECT_TRUE(at(out.text, "strong").font->isBold());
  EXPECT_TRUE(at(out.text, "under").underline.value_or(false));

  auto red = at(out.text, "big red");
  EXPECT_TRUE(sameColor(red.foregroundColor, 1, 0, 0));
  // The expected 18 is 12 × 24 / 16: font size 5 scaled to the 12-point base.
  EXPECT_DOUBLE_EQ(red.font->pointSize(), 12 * 24.0 / 16);
  auto green = at(out.text, "green20");
  EXPECT_TRUE(sameColor(green.foregroundColor, 0, 128.0 / 255, 0));
  EXPECT_DOUBLE_EQ(green.font->pointSize(), 20);
  auto heavy = at(out.text, "heavy");
  EXPECT_TRUE(heavy.font->isBold());
  // 2em of the 12-point base is 24, and weight 700 counts as bold.
  EXPECT_DOUBLE_EQ(heavy.font->pointSize(), 24);
  EXPECT_TRUE(sameColor(at(out.text, "blue").foregroundColor, 0, 0, 1));

  auto title = at(out.text, "Title");
  EXPECT_TRUE(title.font->isBold());
  // The heading is bold at twice the base, 24 points.
  EXPECT_DOUBLE_EQ(title.font->pointSize(), 24);
  ASSERT_TRUE(at(out.text, "mid").paragraphStyle);
  EXPECT_EQ(at(out.text, "mid").paragraphStyle->alignment, NSTextAlignment::Center);
  // The align attribute gives the same alignment as a text-align declaration.
  EXPECT_EQ(at(out.text, "side").paragraphStyle->alignment, NSTextAlignment::Right);
  // Styles end with their element.
  EXPECT_FALSE(at(out.text, "side").font->isBold());
}

TEST(HTMLConverter, TextAlignFromStyleSheetRules) {
  // The sheet may stand in the head or the body; of its declarations only text-align is taken.
  const std::string sheet =
      "<style>/* the page's look */ h1 { text-align: center; color: #fff !important } "
      "p.note, #end { text-align:right } .note.wide { text-align: justify } "
      "@media print { p { text-align: center } } div p { text-align: center } p:hover { text-align: center } "
      "em { text-align: right !important } * { text-align: left }</style>";
  struct Row {
    const char* markup;
    const char* word;
    NSTextAlignment alignment;
  };
  // The inline style outweighs the sheet, and the sheet outweighs the align attribute. An
  // !important sheet rule outweighs the inline style. Rules under @media, with a descendant
  // selector or with :hover reach nothing, so "nested" falls back to the "*" rule.
  const Row rows[] = {
      {"<h1>Title</h1>", "Title", NSTextAlignment::Center},
      {"<p class='x note'>classed</p>", "classed", NSTextAlignment::Right},
      {"<span class=note>spanned</span>", "spanned", NSTextAlignment::Left},  // "p.note" wants a p
      {"<div id=end>ided</div>", "ided", NSTextAlignment::Right},
      {"<p class='wide note'>both</p>", "both", NSTextAlignment::Justified},  // two classes outweigh one
      {"<div><p>nested</p></div>", "nested", NSTextAlignment::Left},          // neither @media nor "div p"
      {"<h1 style='text-align:left'>inline</h1>", "inline", NSTextAlignment::Left},
      {"<h1 align=right>attribute</h1>", "attribute", NSTextAlignment::Center},
      {"<em style='text-align:center'>important</em>", "important", NSTextAlignment::Right},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.markup);
    // Each row runs with the sheet in the head and again with the sheet after the element in the
    // body, so a rule must also reach elements that come before it.
    for (const std::string& html : {"<html><head>" + sheet + "</head><body>" + row.markup + "</body></html>",
                                    row.markup + sheet}) {
      auto out = convert(html);
      auto style = at(out.text, row.word).paragraphStyle;
      ASSERT_TRUE(style);
      EXPECT_EQ(style->alignment, row.alignment);
    }
  }
  // Nothing else of the sheet shows: the title keeps its default colour.
  auto title = at(convert(sheet + "<h1>Title</h1>").text, "Title");
  EXPECT_TRUE(sameColor(title.foregroundColor, 0, 0, 0));
}

TEST(HTMLConverter, BlockMarginsAndPaddingsFromStyleSheetRulesBoxEachParagraph) {
  // Each block adds its margin and padding at the sides of what it holds; the tops met before a
  // paragraph and the bottoms met after the one before it are the space above it.
  const std::string sheet =
      "<style>body { margin: 0 } main { margin: 0 auto; padding: 20px 16px 32px } "
      "h1 { margin: 4px 0 16px; padding: 14px 16px } p { margin: 0 0 6px; padding-left: 10px; color: red } "
      "p.wide { margin: 1em 2px 3px; padding: 0 } .tight { padding-left: 1pt } "
      "p.last { margin-left: 5px !important }</style>";
  struct Row {
    const char* markup;
    const char* word;
    double left, right, spaceBefore;
  };
  // For Title, left is main's 16px padding plus h1's 16px padding, 32, with main's auto margin
  // adding nothing. Its space before is main's 20px top padding, h1's 4px top margin and 14px top
  // padding, 38. For text, left is 16 plus p's 10px padding, 26, and right is 16. Its space before
  // is h1's 14px bottom padding and 16px bottom margin, 30. For wide, 1em is 12 on base 12. For
  // pt, 1pt is 4/3 px, and .tight outweighs the p rule's 10px.
  const Row rows[] = {
      {"<main><h1>Title</h1><p>text</p></main>", "Title", 32, 32, 38},
      {"<main><h1>Title</h1><p>text</p></main>", "text", 26, 16, 30},
      {"<p class=wide>wide</p>", "wide", 2, 2, 12},                        // one value per side, em of 12
      {"<p class='wide tight'>tight</p>", "tight", 2, 2, 12},  // "p.wide" outweighs the later ".tight"
      {"<p class=tight>pt</p>", "pt", 4.0 / 3, 0, 0},
      {"<p style='padding:0 5px'>inline</p>", "inline", 5, 5, 0},         // the style attribute after rules
      {"<p class=last style='margin-left:0'>last</p>", "last", 15, 0, 0},  // !important after it
      {"<p style='margin:1px 2px x'>bad</p>", "bad", 10, 0, 0},           // an unreadable value is passed over
      {"<p>one<br>two</p>", "two", 10, 0, 0},                             // a line break is no new block
  };
  // For last, the !important 5px margin plus p's 10px padding make 15. For bad, the whole margin
  // declaration is dropped, leaving only p's 10px padding.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.markup) + " " + row.word);
    auto out = convert(sheet + row.markup);
    // The box is found by where the word's paragraph starts; the byte prefix before the word is
    // measured in UTF-16 units to match the box locations.
    auto where = utf16Length(out.text.string().substr(0, out.text.string().find(row.word)));
    auto box = std::find_if(out.paragraphs.begin(), out.paragraphs.end(), [&](const auto& b) { return b.location == where; });
    ASSERT_NE(box, out.paragraphs.end());
    EXPECT_DOUBLE_EQ(box->left, row.left);
    EXPECT_DOUBLE_EQ(box->right, row.right);
    EXPECT_DOUBLE_EQ(box->spaceBefore, row.spaceBefore);
  }
  // Below the last paragraph: its bottom margin, then the page's bottom padding.
  EXPECT_DOUBLE_EQ(convert(sheet + "<main><p>end</p></main>").spaceAfter, 6 + 32);
  // The sheet's colour still does not show.
  EXPECT_TRUE(sameColor(at(convert(sheet + "<p>text</p>").text, "text").foregroundColor, 0, 0, 0));
}

// The image becomes one placeholder in the text at UTF-16 index 4, right after "see ", and keeps
// its source, size and decoded alt. Links keep their href as written, even a javascript: one, with
// references decoded, and a link's range covers its nested <b>.
TEST(HTMLConverter, ImagesAndLinksAreCollectedNotFollowed) {
  auto out = convert(
      "<p>see <img src=\"/pic.png\" width=\"40\" height=\"30\" alt=\"a&amp;b\"> and "
      "<a href=\"javascript:alert(1)\">this</a> or <a href='http://other.example/x?a=1&amp;b=2'>that <b>one</b></a></p>");
  EXPECT_EQ(out.text.string(), std::string("see ") + HTMLConverter::kImagePlaceholder + " and this or that one");
  ASSERT_EQ(out.images.size(), 1u);
  EXPECT_EQ(out.images[0].source, "/pic.png");
  EXPECT_EQ(out.images[0].location, 4u);
  EXPECT_DOUBLE_EQ(out.images[0].width, 40);
  EXPECT_DOUBLE_EQ(out.images[0].height, 30);
  EXPECT_EQ(out.images[0].alt, "a&b");

  ASSERT_EQ(out.links.size(), 2u);
  EXPECT_EQ(out.links[0].href, "javascript:alert(1)");
  EXPECT_EQ(utf16Substring(out.text.string(), out.links[0].range.location, out.links[0].range.length), "this");
  EXPECT_EQ(out.links[1].href, "http://other.example/x?a=1&b=2");
  EXPECT_EQ(utf16Substring(out.text.string(), out.links[1].range.location, out.links[1].range.length), "that one");
  EXPECT_TRUE(at(out.text, "this").underline.value_or(false));
}

// #f00 is short hex, colour names ignore case, and alpha is not part of the check. Five hex
// digits, non-hex digits, unknown names and the empty string give no colour.
TEST(HTMLConverter, ColoursAndSizesParse) {
  struct ColorCase {
    const char* text;
    bool known;
    double r, g, b;
  } colors[] = {
      {"#f00", true, 1, 0, 0},          {"#00FF00", true, 0, 1, 0},   {"rgb(0,0,255)", true, 0, 0, 1},
      {"RED", true, 1, 0, 0},           {"rgba(255, 255, 255, 0.5)", true, 1, 1, 1},
      {"#12345", false, 0, 0, 0},       {"nonsense", false, 0, 0, 0}, {"#zzzzzz", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& c : colors) {
    auto color = HTMLConverter::parseColor(c.text);
    EXPECT_EQ(color != nullptr, c.known) << c.text;
    if (c.known && color) {
      EXPECT_TRUE(sameColor(color, c.r, c.g, c.b)) << c.text;
    }
  }
  struct SizeCase {
    const char* text;
    std::optional<double> size;
  } sizes[] = {{"13px", 13}, {"13", 13}, {"12pt", 16}, {"1.5em", 15}, {"200%", 20},
               {"medium", 16}, {"-3px", std::nullopt}, {"big", std::nullopt}, {"1e9px", 400}};
  // Against base 10: a bare number is px, 12pt is 12 × 4/3 = 16, 1.5em is 15, 200% is 20, and
  // medium is 16 whatever the base. Negative and unknown sizes give nothing, and 1e9px is capped
  // at 400.
  for (const auto& c : sizes) EXPECT_EQ(HTMLConverter::parseFontSize(c.text, 10), c.size) << c.text;
}

TEST(HTMLConverter, RefusesBytesThatAreNotText) {
  HTMLConverter converter;
  // Bytes that are not well-formed UTF-8 give no result from either entry point, rather than
  // replacement characters.
  EXPECT_FALSE(converter.convert("ok \xff\xfe broken"));
  EXPECT_FALSE(converter.convert("\xe4\xb8"));  // cut short
  EXPECT_FALSE(HTMLConverter::attributedStringFromHTML("\xed\xa0\x80"));  // a lone surrogate
  auto fine = HTMLConverter::attributedStringFromHTML("<p>中文</p>", 15);
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->string(), "中文");
  // length counts UTF-16 units: two for the two characters, while string() holds their six UTF-8
  // bytes.
  EXPECT_EQ(fine->length(), 2u);
  EXPECT_DOUBLE_EQ(fine->attributesAtIndex(0).font->pointSize(), 15);
}
