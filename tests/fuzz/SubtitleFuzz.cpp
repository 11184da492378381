// Any bytes as a subtitle file: parsing ends, look-ups answer, nothing trips the sanitizers, and
// the markup remover agrees with the regular expression it stands for (on inputs short enough
// for std::regex's recursion).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "Lib/VideoPlayer/DWMediaSubtitle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/kp-fuzz-srt-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  DWMediaSubtitle subtitle(path);
  subtitle.start();
  for (double t : {0.0, 1.0, 59.5, 3600.0}) subtitle.searchWithTime(t);
  if (size <= 2048) {
    static const std::regex markup(R"([<|\{][^>|\^}]*[>|\}])", std::regex::icase);
    if (DWMediaSubtitle::removeMarkup(text) != std::regex_replace(text, markup, "")) std::abort();
  }
  return 0;
}
