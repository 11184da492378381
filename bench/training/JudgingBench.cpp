// Judging a 1,000-question paper with the judging unit, in microseconds per question:
// - fill-in: the verdict on each typed text against its accepted-answer label and the answer
//   text that is posted, beside the least work that gives the same two results (one search of the
//   typed text in the label and the posted text built; no trimming of blanks, no splitting of
//   alternatives): "ratio_to_floor", target within 4x; and beside a plain == of the two strings, which builds
//   nothing: "ratio_to_equals", the real figure, with no target (a verdict trims, splits and
//   builds a string, an == only compares);
// - drag markers: where each question's marker sits in its label (measured with the app's text
//   service, as a drop does), beside one measurement of the question's text; target within 4x.
// Run by hand: build/bench/training/bench_judging
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "KpZJudging.h"
#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"

namespace {

constexpr int kQuestions = 1000;
using Clock = std::chrono::steady_clock;
double usSince(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

struct FillIn {
  std::string id;
  std::string label;  // the accepted-answer label, made once when the page is built
  std::string typed;
};

// Typed texts of every sort the judging rules tell apart: right, a second alternative, padded
// with blanks and line breaks, wrong case, both alternatives, Chinese, punctuation, empty.
std::vector<FillIn> fillIns() {
  const char* contents[] = {"apple^apples", "red", "pencil^pencils^a pencil", "她的", "good morning", "eraser"};
  const char* typed[] = {"apple", "apples", " apples\n", "Apple", "apple^apples", "苹果",
                         "apple.", "", "　red　", "a pencil", "pencils^pencil", "good  morning"};
  std::vector<FillIn> out;
  for (int i = 0; i < kQuestions; ++i) {
    const std::string content = contents[i % 6];
    out.push_back({std::to_string(500000 + i), KpZJudging::acceptedAnswerText(content), typed[(i * 7) % 12]});
  }
  return out;
}

void BM_FillInVerdictsBesidePlainCompares(benchmark::State& state) {
  const auto paper = fillIns();
  double verdictUs = 0, answerUs = 0, plainUs = 0, floorUs = 0;
  long right = 0;
  for (auto _ : state) {
    right = 0;
    auto t0 = Clock::now();
    for (const auto& q : paper) right += KpZJudging::isFillInRight(q.label, q.typed);
    verdictUs += usSince(t0);
    auto ta = Clock::now();
    for (const auto& q : paper) {
      std::string answer = KpZJudging::fillInAnswer(q.id, q.typed);
      benchmark::DoNotOptimize(answer);
    }
    answerUs += usSince(ta);
    auto t1 = Clock::now();
    long equal = 0;
    for (const auto& q : paper) {
      bool same = q.label == q.typed;
      benchmark::DoNotOptimize(same);
      equal += same;
    }
    benchmark::DoNotOptimize(equal);
    plainUs += usSince(t1);
    auto t2 = Clock::now();
    long found = 0;
    for (const auto& q : paper) {
      std::string answer;
      answer.reserve(q.id.size() + 1 + q.typed.size());
      answer.append(q.id).append(1, '|').append(q.typed);
      benchmark::DoNotOptimize(answer);
      found += q.label.find(q.typed) != std::string::npos;
    }
    benchmark::DoNotOptimize(found);
    floorUs += usSince(t2);
  }
  const double n = static_cast<double>(state.iterations()) * kQuestions;
  state.counters["right"] = static_cast<double>(right);
  state.counters["verdict_us_per_q"] = verdictUs / n;
  state.counters["answer_us_per_q"] = answerUs / n;
  state.counters["judge_us_per_q"] = (verdictUs + answerUs) / n;
  state.counters["floor_us_per_q"] = floorUs / n;
  state.counters["plain_us_per_q"] = plainUs / n;
  state.counters["ratio_to_floor"] = floorUs > 0 ? (verdictUs + answerUs) / floorUs : 0;
  state.counters["ratio_to_equals"] = plainUs > 0 ? (verdictUs + answerUs) / plainUs : 0;
}
BENCHMARK(BM_FillInVerdictsBesidePlainCompares);

struct DragQuestion {
  std::string text;
  long long marker;
};

// Question texts of a drag paper: short and long, one to three blanks, some over two lines of
// their own ("\n"), English and Chinese.
std::vector<DragQuestion> dragQuestions() {
  const char* texts[] = {
      "I have a ⑴ in my pencil box.",
      "This is my friend. ⑴ name is Amy. She likes ⑵ and ⑶ very much, and she reads every morning before school.",
      "—What colour is it?\n—It's ⑴. I like it.",
      "Look at me! This is my ⑴, this is my ⑵ and this is my ⑶.",
      "小明的书包里有一把⑴和两支⑵，他每天都带着它们去上学。",
      "⑴ morning, Miss White!",
  };
  const long long markers[] = {1, 3, 1, 2, 2, 1};
  std::vector<DragQuestion> out;
  for (int i = 0; i < kQuestions; ++i) out.push_back({texts[i % 6], markers[i % 6]});
  return out;
}

void BM_MarkerRectsBesideOneMeasurement(benchmark::State& state) {
  const auto paper = dragQuestions();
  const auto font = UIFont::systemFontOfSize(13);
  const KpZJudging::Measure measure = [font](const std::string& s, double w, double h, bool byChar) {
    const CGSize size =
        TextLayout::measure(s, font, w, 0, byChar ? NSLineBreakMode::ByCharWrapping : NSLineBreakMode::ByWordWrapping);
    return KpZJudging::Box{0, 0, size.width, std::min(size.height, h)};
  };
  const KpZJudging::Box label{15, 120, 345, 60};
  double markerUs = 0, measureUs = 0;
  long found = 0;
  for (auto _ : state) {
    found = 0;
    auto t0 = Clock::now();
    for (const auto& q : paper) {
      auto r = KpZJudging::markerRect(q.text, q.marker, label, measure);
      benchmark::DoNotOptimize(r);
      found += r.has_value();
    }
    markerUs += usSince(t0);
    auto t1 = Clock::now();
    for (const auto& q : paper) {
      CGSize s = TextLayout::measure(q.text, font, label.width);
      benchmark::DoNotOptimize(s);
    }
    measureUs += usSince(t1);
  }
  const double n = static_cast<double>(state.iterations()) * kQuestions;
  state.counters["markers_found"] = static_cast<double>(found);
  state.counters["marker_us_per_q"] = markerUs / n;
  state.counters["measure_us_per_q"] = measureUs / n;
  state.counters["ratio"] = measureUs > 0 ? markerUs / measureUs : 0;
}
BENCHMARK(BM_MarkerRectsBesideOneMeasurement);

}  // namespace

BENCHMARK_MAIN();
