// Script lines become commands with their words; quoting, escapes and comments as written.
#include <gtest/gtest.h>

#include "automation/ScriptParser.h"

namespace {

// One table row: the script line, the expected command name, its words, and for each word whether
// it was quoted.
struct LineCase {
  const char* line;
  const char* name;
  std::vector<std::string> args;
  std::vector<bool> quoted;
};

TEST(ScriptParserTest, SplitsLinesIntoCommandsAndWords) {
  // Rows cover trimming, quoted spaces, escaped quotes and backslashes, \n becoming a newline, #
  // kept inside quotes but starting a comment outside, an empty quoted word and a dropped trailing
  // carriage return.
  const LineCase cases[] = {
      {R"(tap "登录")", "tap", {"登录"}, {true}},
      {R"(  type "13800000000"  )", "type", {"13800000000"}, {true}},
      {R"(wait "欢迎 回来" 5)", "wait", {"欢迎 回来", "5"}, {true, false}},
      {R"(tap class UIButton 2)", "tap", {"class", "UIButton", "2"}, {false, false, false}},
      {R"(expect "say \"hi\" \\ now")", "expect", {"say \"hi\" \\ now"}, {true}},
      {R"(type "a\nb")", "type", {"a\nb"}, {true}},
      {R"(expect "#1 # not a comment" # a comment)", "expect", {"#1 # not a comment"}, {true}},
      {R"(expect "")", "expect", {""}, {true}},
      {"advance 0.7\r", "advance", {"0.7"}, {false}},
      {"screenshot out/shot.png", "screenshot", {"out/shot.png"}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptCommand cmd;
    std::string error;
    // The line number given to parseLine is copied into the command, which the last check
    // confirms.
    ASSERT_TRUE(ScriptParser::parseLine(c.line, 3, cmd, error)) << error;
    EXPECT_EQ(cmd.name, c.name);
    EXPECT_EQ(cmd.args, c.args);
    EXPECT_EQ(cmd.quoted, c.quoted);
    EXPECT_EQ(cmd.line, 3);
  }
}

TEST(ScriptParserTest, MalformedLinesAreReportedWithTheirNumbers) {
  std::vector<ScriptSyntaxError> errors;
  auto commands = ScriptParser::parse(
      "# a script\n"
      "\n"
      "tap \"登录\n"          // 3: no closing quote
      "\"tap\" x\n"           // 4: starts with a text
      "expect \"a\"b\n"       // 5: text glued to a word
      "   # indented comment\n"
      "advance 1\n",
      errors);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].line, 3);
  EXPECT_EQ(errors[1].line, 4);
  EXPECT_EQ(errors[2].line, 5);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].name, "advance");
  EXPECT_EQ(commands[0].line, 7);
}

}  // namespace
