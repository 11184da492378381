#pragma once
// Reads an SRT subtitle file (UTF-8; cues separated by an empty line written CR LF CR LF: an
// index line, "start --> end" in h:m:s,ms, then the text) and answers the text of the cue that
// covers a time. Markup in angle brackets or braces (and between two '|') is removed from the
// text; a later cue with an index already read replaces the earlier one. A file whose lines end
// in LF alone reads, after its first time line, as one long first cue.
//
// searchWithTime answers the cue that starts earliest among those covering the time (both ends
// included; cues starting together: the one read first), by binary search.
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

class DWMediaSubtitle {
 public:
  struct Cue {
    std::string index;  // kIndex
    double start = 0;   // kStart, seconds
    double end = 0;     // kEnd, seconds
    std::string text;   // kText
    std::size_t read = 0;  // its place in the file, among the cues kept
  };

  // initWithSRTPath:; nullopt stands for a nil path.
  explicit DWMediaSubtitle(std::optional<std::string> srtPath);

  // NO with the error "path (null)" for a nil path; otherwise parse().
  bool start();
  bool parse();
  std::optional<std::string> searchWithTime(double seconds) const;
  static double timeFromString(std::string_view text);
  void setErrorWithString(const std::string& text);
  // The markup clean-up applied to every cue's text.
  static std::string removeMarkup(std::string_view text);

  const std::optional<std::string>& srtPath() const { return srtPath_; }
  // By index text.
  const std::unordered_map<std::string, Cue>& subtitles() const { return subtitles_; }
  // The last error: its domain is the class name, its code 0.
  const std::string& error() const { return error_; }
  const std::string& errorDomain() const { return errorDomain_; }

 private:
  void index();

  std::optional<std::string> srtPath_;
  std::unordered_map<std::string, Cue> subtitles_;
  std::string error_;
  std::string errorDomain_;
  // The cues ordered by start (then by reading order), their starts, and the running maximum of
  // their ends.
  std::vector<const Cue*> byStart_;
  std::vector<double> starts_;
  std::vector<double> maxEnd_;
};
