#pragma once
// Reads driver scripts: one command per line, words separated by blanks, texts in double quotes
// (with \" \\ \n \t escapes), '#' starting a comment outside quotes.
//   tap "登录"            type "13800000000"     expect "..."     wait "..." 5
#include <string>
#include <vector>

struct ScriptCommand {
  int line = 0;                    // 1-based line in the script
  std::string name;                // "tap", "expect", ...
  std::vector<std::string> args;   // the words and quoted texts after the name, unquoted
  std::vector<bool> quoted;        // per argument: was it written in quotes
  std::string source;              // the line as written, for messages
};

struct ScriptSyntaxError {
  int line = 0;
  std::string message;
};

class ScriptParser {
 public:
  // Splits a whole script; blank and comment lines give no command. Malformed lines (an
  // unterminated quote) are reported in `errors` and skipped.
  static std::vector<ScriptCommand> parse(const std::string& script, std::vector<ScriptSyntaxError>& errors);
  // One line; false with a message when it cannot be read. An empty `out.name` means nothing to do.
  static bool parseLine(const std::string& line, int lineNumber, ScriptCommand& out, std::string& error);
};
