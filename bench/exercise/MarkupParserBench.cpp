// The mark-up parser on 1 MB inputs: plain text, a tag every 20 characters, 10 000 images, and
// 1 MB of "<" without ">"; plain text at 2 MB beside 1 MB shows the growth (near 2 is linear).
// Each input also runs through a floor pass that only finds the tags with memchr: the parser's
// MB/s over the floor's is the figure to compare.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Lib/MarkupParser.h"

namespace {

constexpr std::size_t kMB = 1 << 20;

std::string plain(std::size_t bytes) {
  std::string s;
  const std::string words = "The quick brown fox jumps over the lazy dog. ";
  while (s.size() < bytes) s += words;
  s.resize(bytes);
  return s;
}

std::string tagEvery20(std::size_t bytes) {
  const char* tags[] = {"<font color=\"red\">", "</font>", "<font strokeColor=\"blue\" face=\"Georgia\">", "<b>"};
  std::string s;
  for (std::size_t i = 0; s.size() < bytes; ++i) {
    s += "abcdefghijklmnopqrst";
    s += tags[i % 4];
  }
  return s;
}

std::string images(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "word <img src=\"pic" + std::to_string(i) + ".png\" width=\"40\" height=\"30\"> ";
  return s;
}

const std::string& input(int which) {
  static const std::string inputs[] = {plain(kMB), tagEvery20(kMB), images(10000), std::string(kMB, '<'), plain(2 * kMB)};
  // One untimed pass over the largest input first, so that the allocator has settled on its
  // large blocks before the first measured run (else the first benchmark pays for it alone).
  static const bool warm = [] {
    benchmark::DoNotOptimize(MarkupParser::create()->attrStringFromMarkup(inputs[4]));
    return true;
  }();
  (void)warm;
  return inputs[which];
}

const char* const kNames[] = {"plain 1MB", "tag every 20 chars 1MB", "10000 images", "1MB of '<'", "plain 2MB"};

void BM_Parse(benchmark::State& state) {
  const std::string& text = input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto parser = MarkupParser::create();
    benchmark::DoNotOptimize(parser->attrStringFromMarkup(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(kNames[state.range(0)]);
}

// Finds every "<" and the ">" after it, as the cheapest possible tag scan.
void BM_Floor(benchmark::State& state) {
  const std::string& text = input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t tags = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
      if (!lt) break;
      const char* gt = static_cast<const char*>(std::memchr(lt, '>', static_cast<std::size_t>(end - lt)));
      if (!gt) break;
      ++tags;
      p = gt + 1;
    }
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_Parse)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
