// Subtitles: parsing a generated 2 MB SRT beside a floor that only splits cues on CR LF CR LF and
// reads their times with from_chars (no markup pass, no map); looking up 10,000 cues beside
// std::lower_bound over their starts. Drawing: the player screen over a 640 x 360 picture (also its
// first, second and later frames apart, in CPU time), and the conversion of one decoded picture beside
// a memcpy of the same bytes. Memory and threads lesson videos leave once their players are gone.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../DemoApiProcess.h"
#include "../FrameCpu.h"
#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "Lib/VideoPlayer/DWMediaSubtitle.h"
#include "foundation/Clock.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "media/AudioBackend.h"
#include "media/GstAudioBackend.h"
#include "media/MPMoviePlayerController.h"
#include "media/RecordingAudioBackend.h"
#include "quartz/CALayer.h"
#include "render/ViewRenderer.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

namespace {

std::string clock(long ms) {
  char t[32];
  std::snprintf(t, sizeof t, "%02ld:%02ld:%02ld,%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return t;
}

// An SRT of about `bytes` bytes: cues of two seconds, some with markup.
std::string makeSrt(std::size_t bytes, long* cues = nullptr) {
  std::string out;
  long n = 0;
  while (out.size() < bytes) {
    ++n;
    out += std::to_string(n) + "\r\n" + clock(n * 2000) + " --> " + clock(n * 2000 + 1900) + "\r\n";
    out += n % 3 ? "This is line number " + std::to_string(n) + " of the lesson.\r\n"
                 : "<i>Say it</i> again {\\an8}please, " + std::to_string(n) + ".\r\n";
    out += "\r\n";
  }
  if (cues) *cues = n;
  return out;
}

std::string tempFile(const std::string& name, const std::string& body) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << body;
  return path;
}

double seconds(const char* t, const char* end) {
  int h = 0, m = 0, s = 0, ms = 0;
  auto r = std::from_chars(t, end, h);
  r = std::from_chars(r.ptr + 1, end, m);
  r = std::from_chars(r.ptr + 1, end, s);
  std::from_chars(r.ptr + 1, end, ms);
  return h * 3600.0 + m * 60.0 + s + ms / 1000.0;
}

void BM_SubtitleParse(benchmark::State& state) {
  const std::string body = makeSrt(2 << 20);
  const std::string path = tempFile("kp-bench.srt", body);
  for (auto _ : state) {
    DWMediaSubtitle subtitle(path);
    benchmark::DoNotOptimize(subtitle.start());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_SubtitleParse)->Unit(benchmark::kMillisecond);

// The floor: read the file, split on CR LF CR LF, times by from_chars into a vector.
void BM_SubtitleParseFloor(benchmark::State& state) {
  const std::string body = makeSrt(2 << 20);
  const std::string path = tempFile("kp-bench.srt", body);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<double, double>> times;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::size_t line = text.find("\r\n", at);
      if (line != std::string::npos && line + 29 <= end) {
        const char* t = text.data() + line + 2;
        times.emplace_back(seconds(t, t + 12), seconds(t + 17, t + 29));
      }
      at = end + 4;
    }
    benchmark::DoNotOptimize(times.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_SubtitleParseFloor)->Unit(benchmark::kMillisecond);

void BM_SubtitleLookup(benchmark::State& state) {
  std::string body;
  for (long n = 1; n <= 10000; ++n) {
    body += std::to_string(n) + "\r\n" + clock(n * 2000) + " --> " + clock(n * 2000 + 1900) + "\r\ncue " +
            std::to_string(n) + "\r\n\r\n";
  }
  DWMediaSubtitle subtitle(tempFile("kp-bench-10k.srt", body));
  subtitle.start();
  std::mt19937 random(7);
  std::vector<double> times(4096);
  for (auto& t : times) t = std::uniform_real_distribution<double>(0, 20000)(random);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(subtitle.searchWithTime(times[i++ & 4095]));
}
BENCHMARK(BM_SubtitleLookup);

void BM_SubtitleLookupFloor(benchmark::State& state) {
  std::vector<double> starts;
  std::vector<std::string> texts;
  for (long n = 1; n <= 10000; ++n) {
    starts.push_back(n * 2.0);
    texts.push_back("cue " + std::to_string(n));
  }
  std::mt19937 random(7);
  std::vector<double> times(4096);
  for (auto& t : times) t = std::uniform_real_distribution<double>(0, 20000)(random);
  std::size_t i = 0;
  for (auto _ : state) {
    const double t = times[i++ & 4095];
    auto it = std::upper_bound(starts.begin(), starts.end(), t);
    std::optional<std::string> found;
    if (it != starts.begin() && t <= *(it - 1) + 1.9) found = texts[std::size_t(it - starts.begin() - 1)];
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SubtitleLookupFloor);

VideoFrame pictureFrame() {
  VideoFrame frame;
  frame.width = 640;
  frame.height = 360;
  frame.rgba.resize(640 * 360 * 4);
  for (std::size_t i = 0; i < frame.rgba.size(); ++i) frame.rgba[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(i * 7);
  return frame;
}

void BM_DrawPlayerScreen(benchmark::State& state) {
  AudioBackend::setShared(std::make_shared<RecordingAudioBackend>());
  UIScreen::mainScreen().setSize(CGSizeMake(320, 568));
  Settings::shared().set("videoCloud.baseUrl", "");
  auto player = DWCustomPlayerViewController::create();
  player->setVideoId("KPV0001");
  auto root = player->view();
  player->player->view()->layer()->setContents(MPMoviePlayerController::imageFromFrame(pictureFrame()));
  for (auto _ : state) {
    cairo_surface_t* surface = ViewRenderer::renderToSurface(root, 1);
    benchmark::DoNotOptimize(surface);
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_DrawPlayerScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The player screen (320 x 568) playing a 640 x 360 clip at 25 pictures a second, drawn 60 times a
// second at scale 1 and 2, in CPU time: the screen's whole first turn (built, laid out, its first
// picture shown and drawn), then two seconds of playing: each turn that takes a new picture (the
// decoded picture converted as the player converts it, put on the screen and drawn) and each frame
// in between that draws the same picture again, their medians and the worst. Each screen built
// afresh. Targets: a picture's turn and a frame within 16.7 ms, the worst included.
VideoFrame clipFrame(int n) {
  VideoFrame frame = pictureFrame();
  // Every picture of the clip differs from the one before (a bar moving across it).
  for (int y = 0; y < frame.height; ++y)
    for (int x = (n * 8) % frame.width, i = 0; i < 16 && x + i < frame.width; ++i)
      std::memset(&frame.rgba[(std::size_t(y) * frame.width + x + i) * 4], 255, 3);
  return frame;
}

void BM_PlayerFrames(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  AudioBackend::setShared(std::make_shared<RecordingAudioBackend>());
  UIScreen::mainScreen().setSize(CGSizeMake(320, 568));
  Settings::shared().set("videoCloud.baseUrl", "");
  constexpr int kPictures = 50, kFrames = 120;  // two seconds
  std::vector<VideoFrame> clip;
  for (int n = 0; n < kPictures; ++n) clip.push_back(clipFrame(n));
  FrameCpu::Runs runs;
  std::vector<double> pictureTurns, sameFrames;
  for (auto _ : state) {
    state.PauseTiming();
    std::shared_ptr<DWCustomPlayerViewController> player;
    auto show = [&]() -> std::shared_ptr<UIView> {
      player = DWCustomPlayerViewController::create();
      player->setVideoId("KPV0001");
      auto root = player->view();
      player->player->view()->layer()->setContents(MPMoviePlayerController::imageFromFrame(clip[0]));
      return root;
    };
    runs.add(FrameCpu::measureTurn(state, show, CGSizeMake(320, 568), scale, 0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(320 * scale),
                                                          static_cast<int>(568 * scale));
    auto root = player->view();
    int shown = 0;
    for (int f = 1; f <= kFrames; ++f) {
      const int due = std::min(kPictures - 1, f * 25 / 60);
      const bool newPicture = due != shown;
      const double t0 = FrameCpu::nowMs();
      if (newPicture) {
        shown = due;
        player->player->view()->layer()->setContents(MPMoviePlayerController::imageFromFrame(clip[std::size_t(due)]));
      }
      cairo_t* cr = cairo_create(surface);
      cairo_scale(cr, scale, scale);
      ViewRenderer::drawRoot(cr, root);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      (newPicture ? pictureTurns : sameFrames).push_back(FrameCpu::nowMs() - t0);
    }
    cairo_surface_destroy(surface);
    state.ResumeTiming();
  }
  runs.report(state, "screen_");
  state.counters["picture_turn_ms"] = FrameCpu::median(pictureTurns);
  state.counters["picture_turn_worst_ms"] = FrameCpu::worst(pictureTurns);
  state.counters["frame_ms"] = FrameCpu::median(sameFrames);
  state.counters["frame_worst_ms"] = FrameCpu::worst(sameFrames);
  state.counters["pictures"] = static_cast<double>(pictureTurns.size());
}
BENCHMARK(BM_PlayerFrames)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

// What lesson videos leave behind, as the app plays them: a fresh process (the media framework not
// yet started) streams the demo server's four-second 640 x 360 Matroska clip over HTTP five times
// in turn, each time a movie player playing it to its end (GStreamer, audio into a null sink),
// stopped and dropped, then two seconds settled. Resident memory (MB) and threads are read before
// the first play and after each. The first play's keep is the framework's one-time cost (its
// libraries and plugins loaded, their threads started) and is reported apart; target: each later
// play keeps no more than 1 MB, and memory after the fifth play is within 1 MB of after the second.
long threads() {
  long n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
  return n;
}

constexpr int kPlays = 5;
constexpr const char* kChildFlag = "--movie-memory-child";

// The fresh process: plays `url` kPlays times, printing "start MB THREADS", then per play
// "play N MB PEAK_MB THREADS FINISHED".
int movieMemoryChild(const std::string& url) {
  ::setenv("KP_AUDIO_SINK", "fakesink", 1);
  AudioBackend::setShared(std::make_shared<GstAudioBackend>());
  NSRunLoop::main().adoptCurrentThread();
  NSRunLoop::main().setClock(std::make_shared<RealClock>());
  auto settle = [](double seconds) { NSRunLoop::main().runUntil([] { return false; }, seconds); };
  std::printf("start %.3f %ld\n", residentMb(), threads());
  for (int play = 1; play <= kPlays; ++play) {
    double peakMb = 0;
    bool finished = false;
    {
      auto movie = MPMoviePlayerController::initWithContentURL(url);
      auto token = NSNotificationCenter::defaultCenter().addObserverForName(
          MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification&) { finished = true; });
      movie->play();
      NSRunLoop::main().runUntil([&] {
        peakMb = std::max(peakMb, residentMb());
        return finished;
      }, 30);
      movie->stop();
    }
    settle(2);
    std::printf("play %d %.3f %.3f %ld %d\n", play, residentMb(), peakMb, threads(), finished ? 1 : 0);
    std::fflush(stdout);
  }
  NSRunLoop::main().setClock(nullptr);
  AudioBackend::setShared(nullptr);
  return 0;
}

// Runs this program again as the fresh process and returns what it printed.
std::string runChild(const std::string& url) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::execl("/proc/self/exe", "bench_video", kChildFlag, url.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return out;
}

void BM_MovieMemoryOverFivePlays(benchmark::State& state) {
  // The demo server KP_BENCH_API names ("host:port"), else one of our own.
  const char* given = std::getenv("KP_BENCH_API");
  const auto [server, host] = given && *given ? std::pair<pid_t, std::string>{0, given} : startDemoApiProcess();
  if (server < 0) {
    state.SkipWithError("no demo server (build kp-demo-api or set KP_BENCH_API)");
    return;
  }
  const std::string url = "http://" + host + "/media/video/clip1-360.mkv";
  std::string out;
  for (auto _ : state) out = runChild(url);
  if (server > 0) {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
  }
  double startMb = 0;
  long startThreads = 0;
  std::vector<double> afterMb, peakMb;
  std::vector<long> afterThreads;
  int finished = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "start") {
      words >> startMb >> startThreads;
    } else if (what == "play") {
      int n = 0, done = 0;
      double mb = 0, peak = 0;
      long t = 0;
      words >> n >> mb >> peak >> t >> done;
      afterMb.push_back(mb);
      peakMb.push_back(peak);
      afterThreads.push_back(t);
      finished += done;
    }
  }
  if (afterMb.size() != std::size_t(kPlays) || finished != kPlays) {
    state.SkipWithError("the fresh process did not play the clip to its end five times");
    return;
  }
  state.counters["start_mb"] = startMb;
  state.counters["first_play_kept_mb"] = afterMb[0] - startMb;
  double worstLater = -1e9;
  for (int i = 1; i < kPlays; ++i) {
    const double kept = afterMb[std::size_t(i)] - afterMb[std::size_t(i - 1)];
    state.counters["play" + std::to_string(i + 1) + "_kept_mb"] = kept;
    worstLater = std::max(worstLater, kept);
  }
  state.counters["later_play_kept_mb_max"] = worstLater;
  state.counters["fifth_beside_second_mb"] = afterMb[4] - afterMb[1];
  state.counters["peak_mb"] = *std::max_element(peakMb.begin(), peakMb.end());
  state.counters["threads_start"] = static_cast<double>(startThreads);
  state.counters["threads_after_first"] = static_cast<double>(afterThreads[0]);
  state.counters["threads_after_last"] = static_cast<double>(afterThreads.back());
}
BENCHMARK(BM_MovieMemoryOverFivePlays)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PictureConversion(benchmark::State& state) {
  const VideoFrame frame = pictureFrame();
  for (auto _ : state) benchmark::DoNotOptimize(MPMoviePlayerController::imageFromFrame(frame));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.rgba.size()));
}
BENCHMARK(BM_PictureConversion)->Unit(benchmark::kMicrosecond);

void BM_PictureMemcpy(benchmark::State& state) {
  const VideoFrame frame = pictureFrame();
  std::vector<unsigned char> copy(frame.rgba.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.rgba.data(), frame.rgba.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.rgba.size()));
}
BENCHMARK(BM_PictureMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kChildFlag) return movieMemoryChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
