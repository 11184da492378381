// Decoding a 1 MB JSON reply into Value and reading every field of every record with the
// conversions the screens use.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/Value.h"

namespace {
// An envelope whose data is a list of records with text, Chinese text, numbers, booleans, nulls
// and a nested list, about `bytes` long.
std::string makeReply(std::size_t bytes) {
  Value data = Value::array();
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    Value rec = {{"Id", i},
                 {"Name", "word " + std::to_string(i)},
                 {"Chinese", "苹果，一种水果"},
                 {"Score", i * 0.5},
                 {"Count", std::to_string(i)},
                 {"IsRight", i % 2 == 0},
                 {"Audio", "http://127.0.0.1/media/" + std::to_string(i) + ".mp3"},
                 {"Analysis", nullptr},
                 {"Options", Value::array({"A", "B", "C", "D"})}};
    data.push_back(rec);
    if (i % 256 == 0) text = Value{{"success", 1}, {"code", 0}, {"message", ""}, {"data", data}}.dump();
  }
  return Value{{"success", 1}, {"code", 0}, {"message", ""}, {"data", data}}.dump();
}

void readAll(const Value& v, long long& acc) {
  if (v.is_object()) {
    for (const auto& [key, field] : v.items()) {
      acc += intValue(field) + static_cast<long long>(floatValue(field)) + boolValue(field);
      acc += static_cast<long long>(stringValue(field).size() + describe(field).size());
      acc += static_cast<long long>(recordText(v, key).value_or("").size());
      readAll(field, acc);
    }
  } else if (v.is_array()) {
    for (const auto& e : v) readAll(e, acc);
  }
}

void BM_ParseAndReadReply(benchmark::State& state) {
  const std::string reply = makeReply(1 << 20);
  for (auto _ : state) {
    auto parsed = parseJSON(reply);
    long long acc = 0;
    readAll(*parsed, acc);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
  state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_ParseAndReadReply)->Unit(benchmark::kMillisecond);

void BM_ParseReplyOnly(benchmark::State& state) {
  const std::string reply = makeReply(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(parseJSON(reply));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ParseReplyOnly)->Unit(benchmark::kMillisecond);
}  // namespace
