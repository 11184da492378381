// The sound a screen plays as it appears ("ui_click_in"), played 20 times in a row as screens
// come and go: each play made through the app's one-shot sound, held until it has played to its
// end, then let go of. Process CPU time of the whole round (the main thread and the sound's own
// threads), per play, the process's first round apart from the later ones (its first play starts
// GStreamer). The sound goes to a null sink that keeps real timing unless KP_AUDIO_SINK says
// otherwise, so the wall time of a round is the sound's length 20 times.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <memory>

#include "Lib/audio/KpScreenSound.h"
#include "foundation/NSRunLoop.h"
#include "media/AVAudioPlayer.h"

namespace {

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Finished : AVAudioPlayerDelegate {
  bool done = false;
  bool ok = false;
  void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool successfully) override {
    done = true;
    ok = successfully;
  }
};

// Plays the sound `plays` times, each to its end; false when one did not finish well.
bool playRound(int plays) {
  for (int i = 0; i < plays; ++i) {
    auto delegate = std::make_shared<Finished>();
    auto player = KpScreenSound::play("ui_click_in");
    if (!player) return false;
    player->delegate = delegate;
    NSRunLoop::main().runUntil([&] { return delegate->done; }, 10);
    if (!delegate->done || !delegate->ok) return false;
  }
  return true;
}

void BM_ScreenSoundPlayed20Times(benchmark::State& state) {
  ::setenv("KP_AUDIO_SINK", "fakesink", 0);
  constexpr int kPlays = 20;
  bool first = true;
  double firstRoundMs = 0;
  double total = 0;
  int rounds = 0;
  for (auto _ : state) {
    const double start = cpuMs();
    if (!playRound(kPlays)) {
      state.SkipWithError("a play did not reach its end");
      return;
    }
    const double spent = cpuMs() - start;
    if (first) {
      firstRoundMs = spent;
      first = false;
    } else {
      total += spent;
      ++rounds;
    }
    state.SetIterationTime(spent / 1e3);
  }
  state.counters["first_round_cpu_ms"] = firstRoundMs;
  if (rounds > 0) {
    state.counters["round_cpu_ms"] = total / rounds;
    state.counters["play_cpu_ms"] = total / rounds / kPlays;
  }
}
BENCHMARK(BM_ScreenSoundPlayed20Times)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
