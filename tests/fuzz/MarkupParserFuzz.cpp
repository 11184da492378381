// libFuzzer entry for the mark-up parser: any bytes, checked by the shared invariant checker
// (no crash, the reference cut's text, one delegate-only placeholder per image, and the same on a
// second call).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MarkupParserCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reference cut is std::regex, which recurses per character: keep inputs short.
  if (size > 4096) return 0;
  const std::string failure = checkMarkupParser(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "markup parser: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
