// The subtitle parser: one table of files and what they read as, look-ups at cue edges, and a
// seeded run over mutated versions of the demo server's subtitle files (no hang, no sanitizer
// finding, and the markup remover agreeing with the regular expression it stands for).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>

#include "Lib/VideoPlayer/DWMediaSubtitle.h"
#include "support/TestEnv.h"

namespace {

// Writes `body` byte for byte into `name` under `dir` and returns the path. Binary mode keeps the
// CR LF pairs exactly as given. The stream is a temporary, so it is flushed and closed before the
// parser opens the file.
std::string write(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.file(name);
  std::ofstream(path, std::ios::binary) << body;
  return path;
}

// The pattern the cue text is cleaned with, as a regular expression.
std::string regexRemoval(const std::string& text) {
  // A match opens with `<`, `{` or `|` and runs to the first `>`, `}` or `|`, with no `>`, `|`,
  // `^` or `}` in between. So `{\an8}` and `|x|` go, but `^<keep` stays because no closer follows
  // the `<`. The regex is static, so it is compiled once for all 400 rounds.
  static const std::regex markup(R"([<|\{][^>|\^}]*[>|\}])", std::regex::icase);
  return std::regex_replace(text, markup, "");
}

}  // namespace

TEST(SubtitleTest, FilesAndWhatTheyReadAs) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string body;
    bool ok;
    // index -> start, end, text
    std::vector<std::tuple<std::string, double, double, std::string>> cues;
  };
  // The last cue keeps the line break it ends with: only blanks are trimmed.
  const Case cases[] = {
      {"two CRLF cues", "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:01:02,250 --> 01:00:03,000\r\nTwo\r\nlines\r\n",
       true, {{"1", 1.0, 2.5, "Hello"}, {"2", 62.25, 3603.0, "Two\r\nlines\r\n"}}},
      {"markup in angle brackets, braces and between bars",
       "7\r\n00:00:00,000 --> 00:00:01,000\r\n<font color=\"red\">Red</font> {\\an8}top |x| end ^<keep\r\n", true,
       {{"7", 0, 1, "Red top  end ^<keep\r\n"}}},
      {"a repeated index replaces the earlier cue",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nfirst\r\n\r\n1\r\n00:00:05,000 --> 00:00:06,000\r\nsecond\r\n", true,
       {{"1", 5, 6, "second\r\n"}}},
      {"blanks around the text are trimmed; a cue without text reads \"\"",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\n \t spaced \t\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n\r\n\r\n", true,
       {{"1", 1, 2, "spaced"}, {"2", 3, 4, ""}}},
      {"LF alone: the rest of the file is the first cue's text",
       "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n2\n00:00:03,000 --> 00:00:04,000\nWorld\n", true,
       {{"1", 1, 2, "Hello\n\n2\n00:00:03,000 --> 00:00:04,000\nWorld\n"}}},
      {"an empty file", "", true, {}},
      {"white space only", " \r\n\t\r\n", true, {}},
      {"not UTF-8", std::string("1\r\n00:00:01,000 --> 00:00:02,000\r\n\xff\xfe\r\n"), false, {}},
  };
  // `n` gives each case its own file, so a case never reads an earlier case's body.
  int n = 0;
  for (const auto& c : cases) {
    DWMediaSubtitle subtitle(write(dir, "case" + std::to_string(n++) + ".srt", c.body));
    // start() reports whether the file was read. Empty and blank-only files succeed with no cues,
    // while the non-UTF-8 file fails and also yields none.
    EXPECT_EQ(subtitle.start(), c.ok) << c.what;
    // Stops the case on a count mismatch before the cues are looked up by index.
    ASSERT_EQ(subtitle.subtitles().size(), c.cues.size()) << c.what;
    for (const auto& [index, start, end, text] : c.cues) {
      // Cues are keyed by their index text, so a repeated index leaves only one entry: the later
      // one, as the third case shows.
      auto it = subtitle.subtitles().find(index);
      ASSERT_NE(it, subtitle.subtitles().end()) << c.what << " " << index;
      // Times are hours, minutes, seconds and milliseconds: 00:01:02,250 is 62.25 s and
      // 01:00:03,000 is 3603 s.
      EXPECT_DOUBLE_EQ(it->second.start, start) << c.what;
      EXPECT_DOUBLE_EQ(it->second.end, end) << c.what;
      EXPECT_EQ(it->second.text, text) << c.what;
    }
  }

  // A missing file, a directory and no path at all must each fail. The null path gives a fixed
  // error text and domain.
  DWMediaSubtitle missing(dir.file("missing.srt"));
  EXPECT_FALSE(missing.start());
  EXPECT_FALSE(missing.error().empty());
  DWMediaSubtitle folder(dir.path());
  EXPECT_FALSE(folder.start());
  DWMediaSubtitle nil(std::nullopt);
  EXPECT_FALSE(nil.start());
  EXPECT_EQ(nil.error(), "path (null)");
  EXPECT_EQ(nil.errorDomain(), "DWMediaSubtitle");
}

TEST(SubtitleTest, LookUpIncludesBothEndsAndPrefersTheEarliestStart) {
  TempDir dir;
  DWMediaSubtitle subtitle(write(dir, "a.srt",
                                 "1\r\n00:00:01,000 --> 00:00:02,000\r\none\r\n\r\n"
                                 "2\r\n00:00:04,000 --> 00:00:09,000\r\nlong\r\n\r\n"
                                 "3\r\n00:00:05,000 --> 00:00:06,000\r\ninner\r\n\r\n"
                                 "4\r\n00:00:04,000 --> 00:00:04,500\r\nsame start\r\n"));
  // Lookups only mean something once the four cues have been read.
  ASSERT_TRUE(subtitle.start());
  // Both cue ends are inclusive: 1.0 and 2.0 give "one", 2.001 gives nothing. At 5.5 cues 2 (4–9)
  // and 3 (5–6) overlap and the earlier start wins. At 4.0 cues 2 and 4 start together and "long"
  // is expected. Negative times and NaN find nothing.
  const std::pair<double, std::optional<std::string>> cases[] = {
      {0.999, std::nullopt}, {1.0, "one"}, {2.0, "one"},   {2.001, std::nullopt}, {4.0, "long"},
      {5.5, "long"},         {9.0, "long"}, {9.5, std::nullopt}, {-1, std::nullopt}, {NAN, std::nullopt},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(subtitle.searchWithTime(t), text) << t;
}

TEST(SubtitleTest, TimesOfTimeTexts) {
  // The digits after the comma count milliseconds, so ",5" adds 0.005 and not 0.5. A lone "5"
  // reads as hours: 5 × 3600 = 18000. Empty or non-numeric text reads 0.
  const std::pair<const char*, double> cases[] = {
      {"00:00:01,000", 1.0}, {"01:02:03,004", 3723.004}, {" 00:00:02,5", 2.005}, {"5", 18000}, {"", 0}, {"x", 0},
  };
  for (const auto& [text, seconds] : cases) EXPECT_DOUBLE_EQ(DWMediaSubtitle::timeFromString(text), seconds) << text;
}

TEST(SubtitleTest, MutatedFilesParseSafelyAndTheMarkupRemoverMatchesTheRegex) {
  // The demo server's subtitle files are the corpus; a fixed seed keeps the run repeatable.
  std::vector<std::string> corpus;
  // Reads clip1.srt to clip4.srt. An unreadable or empty file is skipped, which makes the size
  // check that follows fail.
  for (int n = 1; n <= 4; ++n) {
    std::ifstream in(std::string(KP_DEMO_VIDEO_DIR) + "/clip" + std::to_string(n) + ".srt",
                     std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!body.empty()) corpus.push_back(body);
  }
  ASSERT_EQ(corpus.size(), 4u);
  // A hand-written fifth body puts every kind of markup in the corpus.
  corpus.push_back("1\r\n00:00:00,000 --> 00:00:01,000\r\n<i>a</i> {b} |c| ^d\r\n");
  TempDir dir;
  std::mt19937 random(20261214);
  // Markup delimiters, the backslash, line breaks and time characters, so edits tend to make or
  // break tags, cue separators and time lines.
  const std::string alphabet = "<>{}|^\\ \r\n:,-0123456789abc";
  for (int round = 0; round < 400; ++round) {
    std::string body = corpus[random() % corpus.size()];
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // On an empty body `at` is 0, so the inserts still work. The `empty()` guards keep overwrite
      // and erase from indexing nothing.
      const std::size_t at = body.empty() ? 0 : random() % body.size();
      switch (random() % 4) {
        case 0: if (!body.empty()) body[at] = alphabet[random() % alphabet.size()]; break;
        case 1: body.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 2: if (!body.empty()) body.erase(at, 1 + random() % 4); break;
        // Inserts a copy of up to 11 characters that starts in the first half of the body. substr
        // clamps a length that runs past the end.
        default: body.insert(at, body.substr(random() % (body.size() + 1) / 2, random() % 12)); break;
      }
    }
    // The hand-written remover must equal the regex on every mutated body, including unbalanced
    // and nested delimiters.
    EXPECT_EQ(DWMediaSubtitle::removeMarkup(body), regexRemoval(body)) << round;
    // The same file is overwritten each round. The parse and lookup results are ignored: the round
    // only needs them to return without a sanitizer report.
    DWMediaSubtitle subtitle(write(dir, "m.srt", body));
    subtitle.start();
    for (double t : {0.0, 0.5, 1.0, 2.0, 4.0}) subtitle.searchWithTime(t);
  }
}
