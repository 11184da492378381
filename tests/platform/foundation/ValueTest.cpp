/*
 * Checks how a parsed Value is read as a number, flag or text. It also covers lookups of missing
 * keys and how text is measured and cut in UTF-16 units, with bytes that are no character becoming
 * U+FFFD. The remaining parts are nulls turned into empty text, JSON refused before parsing when
 * nested past kMaxJSONDepth, and long log lines cut at a character boundary.
 */
#include <gtest/gtest.h>

#include "foundation/JSONDepth.h"
#include "foundation/LogText.h"
#include "foundation/Log.h"
#include "foundation/Value.h"

namespace {

// Expected results of the four readers for one JSON text.
struct ConversionCase {
  const char* json;
  int intV;
  double floatV;
  bool boolV;
  const char* described;
};

TEST(ValueConversions, ReadLikeThePlatform) {
  // Strings read a leading number ("12abc" gives 12, "-3x" gives -3), and numbers truncate toward
  // zero (-7.9 gives -7). "YES" is true but reads as 0, and 99999999999 clamps its int to
  // 2147483647.
  const ConversionCase cases[] = {
      {"true", 1, 1.0, true, "1"},
      {"false", 0, 0.0, false, "0"},
      {"12", 12, 12.0, true, "12"},
      {"2.5", 2, 2.5, true, "2.5"},
      {"3.0", 3, 3.0, true, "3"},
      {"-7.9", -7, -7.9, true, "-7.9"},
      {"0.1", 0, 0.1, true, "0.1"},
      {"\"12abc\"", 12, 12.0, true, "12abc"},
      {"\" 7\"", 7, 7.0, true, " 7"},
      {"\"-3x\"", -3, -3.0, true, "-3x"},
      {"\"abc\"", 0, 0.0, false, "abc"},
      {"\"2.75\"", 2, 2.75, true, "2.75"},
      {"\"YES\"", 0, 0.0, true, "YES"},
      {"\"0\"", 0, 0.0, false, "0"},
      {"\"\"", 0, 0.0, false, ""},
      {"null", 0, 0.0, false, "<null>"},
      {"[1,2]", 0, 0.0, false, "[1,2]"},
      {"{\"a\":1}", 0, 0.0, false, "{\"a\":1}"},
      {"99999999999", 2147483647, 99999999999.0, true, "99999999999"},
  };
  for (const auto& c : cases) {
    Value v = Value::parse(c.json);
    SCOPED_TRACE(c.json);
    EXPECT_EQ(intValue(v), c.intV);
    EXPECT_DOUBLE_EQ(floatValue(v), c.floatV);
    EXPECT_EQ(boolValue(v), c.boolV);
    EXPECT_EQ(describe(v), c.described);
  }
}

TEST(ValueConversions, MissingKeysAndRecordText) {
  Value dict = Value::parse(R"({"name":"Tom","age":12,"score":2.5,"nick":null,"ok":true})");
  EXPECT_EQ(intValue(valueFor(dict, "missing")), 0);
  // A key looked up on a value that is not a dictionary gives null rather than failing.
  EXPECT_TRUE(valueFor(Value("text"), "x").is_null());
  EXPECT_EQ(recordText(dict, "name"), "Tom");
  EXPECT_EQ(recordText(dict, "age"), "12");
  EXPECT_EQ(recordText(dict, "score"), "2.5");
  EXPECT_EQ(recordText(dict, "nick"), "");
  EXPECT_EQ(recordText(dict, "ok"), "1");
  // A missing key gives nullopt, while a key holding null gives "", so callers can tell the two
  // apart.
  EXPECT_EQ(recordText(dict, "missing"), std::nullopt);
  EXPECT_EQ(stringValue(Value()), "");
}

TEST(ValueConversions, Utf16Lengths) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("中文"), 2u);
  EXPECT_EQ(utf16Length("a😀b"), 4u);  // a surrogate pair counts two
  // Units of "a😀b中": a at 0, the emoji at 1 and 2, b at 3, 中 at 4; start 3 with length 5 runs past
  // the end and yields what is left.
  EXPECT_EQ(utf16Substring("a😀b中", 1, 2), "😀");
  EXPECT_EQ(utf16Substring("a😀b中", 3, 5), "b中");
  EXPECT_EQ(utf16Substring("abc", 9, 1), "");
  // Unit 1 of "中a" starts at byte 3, because 中 takes three UTF-8 bytes but one UTF-16 unit.
  EXPECT_EQ(utf8OffsetOfUtf16("中a", 1), 3u);
  EXPECT_EQ(fromUtf16(toUtf16("混合 text 😀")), "混合 text 😀");
  // Bytes that are no character count one unit each, and come back as U+FFFD: an overlong '/',
  // an encoded surrogate and a cut-off character are never read as what they would spell.
  EXPECT_EQ(toUtf16("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));
  EXPECT_EQ(utf16Length("\xED\xA0\x80"), 3u);
  EXPECT_EQ(fromUtf16(toUtf16("a\xED\xA0\x80")), "a\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(utf16Substring("\xE4\xB8", 0, 2), "\uFFFD\uFFFD");
  // Each bad byte counts as one unit and one byte, so unit 2 lands on "z" at byte 2.
  EXPECT_EQ(utf8OffsetOfUtf16("\xC0\xAFz", 2), 2u);
}

TEST(ValueConversions, NullsBecomeEmptyText) {
  Value v = Value::parse(R"({"a":null,"b":[1,null,{"c":null}],"d":"x"})");
  // Nulls are replaced at every depth, inside arrays and nested objects, while other values stay
  // as they were.
  EXPECT_EQ(nullsToEmptyText(v), Value::parse(R"({"a":"","b":[1,"",{"c":""}],"d":"x"})"));
  // parseJSON returns an empty optional on bad text instead of throwing.
  EXPECT_FALSE(parseJSON("{bad").has_value());
  EXPECT_EQ(parseJSON("[1]").value(), Value::parse("[1]"));
}

TEST(ValueParsing, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
  auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  // Each "{\"a\":[" opens two levels, an object and an array, so kMaxJSONDepth / 2 repeats stay
  // within the limit and one more goes past it. Brackets inside strings, including after an
  // escaped quote, are not counted.
  const Case cases[] = {
      {"arrays at the limit", nested(kMaxJSONDepth, "[", "]"), true},
      {"arrays one past", nested(kMaxJSONDepth + 1, "[", "]"), false},
      {"objects one past", nested(kMaxJSONDepth / 2 + 1, "{\"a\":[", "]}"), false},
      {"objects within", nested(kMaxJSONDepth / 2, "{\"a\":[", "]}"), true},
      {"50,000 deep", nested(25000, "{\"k\":[", "]}"), false},
      {"brackets in text do not count", "[\"" + std::string(1000, '[') + "\"]", true},
      {"escaped quote stays in the text", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"unclosed deep text", std::string(300, '['), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseJSON(c.text).has_value(), c.parses);
    // The pre-check must agree with the parser case by case, including unclosed text the parser
    // would reject anyway.
    EXPECT_EQ(jsonNestedTooDeep(c.text), !c.parses);
  }
}

TEST(LogLines, LongTextIsCutAtACharacterAndMarked) {
  EXPECT_EQ(cutForLog("short", 10), "short");
  const std::string chinese = "\u5b57\u5b57\u5b57\u5b57";  // 12 bytes
  // Four three-byte characters make 12 bytes; a third character would reach 9 bytes, past the
  // limit of 7, so two are kept and the mark gives the full length.
  EXPECT_EQ(cutForLog(chinese, 7), "\u5b57\u5b57 ...[cut: 12 bytes in all]");
  Log::shared().clear();
  // 20 MiB is 20971520 bytes; NSLog keeps kLogTextLimit of them on a single line.
  NSLog(std::string(20 * 1024 * 1024, 'x'));
  ASSERT_EQ(Log::shared().lines().size(), 1u);
  EXPECT_EQ(Log::shared().lines()[0], std::string(kLogTextLimit, 'x') + " ...[cut: 20971520 bytes in all]");
  Log::shared().clear();
}

}  // namespace
