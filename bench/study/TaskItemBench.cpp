// The task-item player's step and its records:
// - one "Next" step of the player against the demo server on loopback, from the swipe to the new
//   page in place (the clock moved past the slide), beside a bare client GET of the same path and
//   fields; target: within 1.5x;
// - the word records of a 1 MB vocabulary reply beside decoding the reply alone; target: within 2x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../DemoServerSession.h"
#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "network/KpNetwork.h"
#include "study/KpTaskItemController.h"
#include "study/KpTaskItemPages.h"

namespace {

// A player of the class's "单词与句型" on a virtual clock, its first item loaded.
struct Stepper {
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(1.7e9);
  std::shared_ptr<KpTaskItemController> player = KpTaskItemController::create();
  Stepper() {
    NSRunLoop::main().setClock(clock);
    player->teachingTaskId = "1111";
    player->bType = "1";
    player->ClassTextBookIdOrMyTextBookId = "1";
    player->view();
    settle();
  }
  ~Stepper() { NSRunLoop::main().setClock(nullptr); }
  void settle() {
    NSRunLoop::main().runUntil([this] { return !player->requestOut(); }, 10);
    NSRunLoop::main().advance(1.1);
  }
  // One step forward; at the end of the task, one back.
  void step() {
    if (player->isLastTrain() || player->TeachingTaskItemId() == "11118") {
      player->leftButtonClick();
    } else {
      player->rightButtonClick();
    }
    settle();
  }
};

bool bareNext(const std::string& itemId) {
  auto done = std::make_shared<bool>(false);
  KpNetwork::GETWithURL("/TextBook/TeachingTaskItem",
                        Value{{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", itemId},
                              {"ClassTextBookIdOrMyTextBookId", "1"}, {"bType", "1"}, {"Type", "Next"}},
                        [done](const Value&) { *done = true; }, [done](const Value&, const std::string&) { *done = true; });
  NSRunLoop::main().runUntil([done] { return *done; }, 10);
  return *done;
}

void BM_PlayerNextStepBesideBareGET(benchmark::State& state) {
  if (!DemoServerSession::shared().ready()) {
    state.SkipWithError("no demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  using clock = std::chrono::steady_clock;
  auto us = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); };
  Stepper stepper;
  if (stepper.player->TeachingTaskItemId().value_or("").empty()) {
    state.SkipWithError("the player's first item did not load");
    return;
  }
  double stepUs = 0, bareUs = 0;
  for (auto _ : state) {
    const std::string from = stepper.player->TeachingTaskItemId().value_or("");
    auto t0 = clock::now();
    stepper.step();
    auto t1 = clock::now();
    bareNext(from);
    auto t2 = clock::now();
    stepUs += us(t0, t1);
    bareUs += us(t1, t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["step_us"] = stepUs / n;
  state.counters["bare_get_us"] = bareUs / n;
  state.counters["ratio"] = bareUs > 0 ? stepUs / bareUs : 0;
}
BENCHMARK(BM_PlayerNextStepBesideBareGET)->UseRealTime();

// A code-2 reply of about `bytes` bytes: words with every field the word card reads.
std::string vocabularyReply(std::size_t bytes) {
  Value words = Value::array();
  std::size_t size = 0;
  for (int i = 0; size < bytes; ++i) {
    const std::string name = "word" + std::to_string(i);
    Value w{{"Name", name},
            {"PhoneticSymbol", "/wɜːd/"},
            {"Syllable", "wo-rd"},
            {"PartOfSpeechName", "n."},
            {"Audio", "http://127.0.0.1/media/audio/" + name + ".wav"},
            {"Analysis", "单词，词语"},
            {"Video", i % 3 ? "" : "KPV0003"},
            {"VideoType", "1"},
            {"TeachingTaskId", 1111},
            {"TeachingTaskItemId", 11112},
            {"ClassTextBookIdOrMyTextBookId", 1},
            {"FreiarbeitId", ""},
            {"VocabularySyllableList", i % 5 ? Value::array({Value{{"Name", "wo"}, {"Audio", "http://127.0.0.1/media/audio/wo.wav"}},
                                                              Value{{"Name", "rd"}, {"Audio", "http://127.0.0.1/media/audio/rd.wav"}}})
                                             : Value(nullptr)}};
    size += w.dump().size() + 1;
    words.push_back(std::move(w));
  }
  return Value{{"success", true}, {"code", 2}, {"message", "操作成功"}, {"data", words}}.dump();
}

void BM_VocabularyRecordsBesideDecoding(benchmark::State& state) {
  const std::string reply = vocabularyReply(1 << 20);
  using clock = std::chrono::steady_clock;
  auto us = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); };
  double decodeUs = 0, recordsUs = 0;
  std::size_t words = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    auto decoded = parseJSON(reply);
    benchmark::DoNotOptimize(decoded);
    auto t1 = clock::now();
    auto again = parseJSON(reply);
    auto record = KpTaskItemPages::recordFor(2, (*again)["data"]);
    words = std::get<std::vector<KpWord>>(*record).size();
    benchmark::DoNotOptimize(record);
    auto t2 = clock::now();
    decodeUs += us(t0, t1);
    recordsUs += us(t1, t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["words"] = static_cast<double>(words);
  state.counters["decode_us"] = decodeUs / n;
  state.counters["decode_and_records_us"] = recordsUs / n;
  state.counters["ratio"] = decodeUs > 0 ? recordsUs / decodeUs : 0;
}
BENCHMARK(BM_VocabularyRecordsBesideDecoding);

}  // namespace

BENCHMARK_MAIN();
