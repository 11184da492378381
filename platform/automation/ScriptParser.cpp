/*
 * Splits driver script text into commands, one line at a time. `parse` feeds each line from
 * `getline` to `parseLine`, which cuts it into bare words and quoted texts and records, for each
 * argument, whether it was quoted; this lets a runner tell a bare 2 from a quoted "2". A line that
 * cannot be read goes into `errors` with its 1-based number and is skipped. A blank or
 * comment-only line is read successfully but has an empty name, and `parse` drops it.
 */
#include "ScriptParser.h"

#include <sstream>

namespace {

// '\r' counts as a blank, so the carriage return that a CRLF script leaves at the end of each
// `getline` line ends a word instead of joining it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool ScriptParser::parseLine(const std::string& line, int lineNumber, ScriptCommand& out, std::string& error) {
  out = ScriptCommand{};
  out.line = lineNumber;
  out.source = line;
  // Only the copy kept for messages loses its trailing '\r'; tokenizing below still reads the raw
  // line, where '\r' is skipped as a blank.
  if (!out.source.empty() && out.source.back() == '\r') out.source.pop_back();

  std::vector<std::string> words;
  std::vector<bool> quoted;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && isBlank(line[i])) ++i;
    // '#' starts a comment only where a word would begin; inside a bare word such as a#b it stays
    // part of the word, because the bare-word loop stops only at blanks.
    if (i >= n || line[i] == '#') break;
    if (line[i] == '"') {
      std::string word;
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash that is the line's last character has nothing to escape; it is appended as
        // is, and the loop then ends without a closing quote.
        if (c == '\\' && i < n) {
          char e = line[i++];
          switch (e) {
            case 'n': word += '\n'; break;
            case 't': word += '\t'; break;
            default: word += e; break;  // \" \\ and anything else taken literally
          }
          continue;
        }
        word += c;
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      // "a"b is rejected here, while "a"#note and "a" followed by a blank are accepted.
      if (i < n && !isBlank(line[i]) && line[i] != '#') {
        error = "text in quotes must be followed by a blank";
        return false;
      }
      words.push_back(std::move(word));
      quoted.push_back(true);
    } else {
      size_t start = i;
      while (i < n && !isBlank(line[i])) ++i;
      words.push_back(line.substr(start, i - start));
      quoted.push_back(false);
    }
  }
  // Nothing but blanks or a comment: success with an empty `out.name`.
  if (words.empty()) return true;
  if (quoted[0]) {
    error = "a line starts with a command name, not a quoted text";
    return false;
  }
  out.name = words[0];
  out.args.assign(words.begin() + 1, words.end());
  out.quoted.assign(quoted.begin() + 1, quoted.end());
  return true;
}

std::vector<ScriptCommand> ScriptParser::parse(const std::string& script, std::vector<ScriptSyntaxError>& errors) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(script);
  std::string line;
  int number = 0;
  // Lines are split only at '\n'; a CRLF ending is handled by `isBlank` treating '\r' as white
  // space.
  while (std::getline(in, line)) {
    ++number;
    ScriptCommand cmd;
    std::string error;
    if (!parseLine(line, number, cmd, error)) {
      errors.push_back({number, error});
      continue;
    }
    if (!cmd.name.empty()) commands.push_back(std::move(cmd));
  }
  return commands;
}
