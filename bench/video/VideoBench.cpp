// Subtitles: parsing a generated 2 MB SRT beside a floor that only splits cues on CR LF CR LF and
// reads their times with from_chars (no markup pass, no map); looking up 10,000 cues beside
// std::lower_bound over their starts. Drawing: the player screen over a 640 x 360 picture (also its
// first frame beside the later ones, in CPU time), and the conversion of one decoded picture beside
// a memcpy of the same bytes. Memory and threads a lesson video leaves once its player is gone.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gst/gst.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

// CPU time of one frame of the player screen (320 x 568) at scale 1 and 2 with the picture still:
// the first frame beside the mean of the 50 after it. Target: a later frame under 2.5 ms.
void BM_PlayerFrameFirstBesideLater(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  AudioBackend::setShared(std::make_shared<RecordingAudioBackend>());
  UIScreen::mainScreen().setSize(CGSizeMake(320, 568));
  Settings::shared().set("videoCloud.baseUrl", "");
  const int later = 50;
  double firstMs = 0, laterMs = 0;
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto player = DWCustomPlayerViewController::create();
    player->setVideoId("KPV0001");
    auto root = player->view();
    player->player->view()->layer()->setContents(MPMoviePlayerController::imageFromFrame(pictureFrame()));
    const FrameCpu f = FrameCpu::measure(state, root, CGSizeMake(320, 568), scale, later);
    firstMs += f.firstMs;
    laterMs += f.laterMs;
    ++runs;
    state.ResumeTiming();
  }
  FrameCpu::report(state, firstMs, laterMs, runs);
}
BENCHMARK(BM_PlayerFrameFirstBesideLater)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a lesson video leaves behind: the process's resident memory (MB) and threads before a
// movie player first plays a four-second 640 x 360 Matroska clip to its end (GStreamer, audio into
// a null sink), at its peak, and two seconds after the player is stopped and dropped. Target: back
// within 5 MB and to the threads of before.
double residentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

long threads() {
  long n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
  return n;
}

bool makeLessonClip(const std::string& path) {
  const std::string description =
      "videotestsrc pattern=ball num-buffers=100 ! video/x-raw,width=640,height=360,framerate=25/1 ! videoconvert ! "
      "theoraenc ! queue ! matroskamux name=mux ! filesink location=\"" + path + "\" audiotestsrc wave=sine "
      "samplesperbuffer=4410 num-buffers=40 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc ! "
      "queue ! mux.";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) g_error_free(error);
  if (!pipeline) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
  if (msg) gst_message_unref(msg);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

void BM_MovieMemoryBeforeAndAfter(benchmark::State& state) {
  ::setenv("KP_AUDIO_SINK", "fakesink", 1);
  AudioBackend::setShared(std::make_shared<GstAudioBackend>());
  NSRunLoop::main().adoptCurrentThread();
  NSRunLoop::main().setClock(std::make_shared<RealClock>());
  const std::string clip = (std::filesystem::temp_directory_path() / "kp-bench-lesson.mkv").string();
  if (!makeLessonClip(clip)) {
    state.SkipWithError("cannot make the clip (theoraenc, vorbisenc, matroskamux)");
    return;
  }
  auto settle = [](double seconds) { NSRunLoop::main().runUntil([] { return false; }, seconds); };
  settle(2);
  double beforeMb = 0, peakMb = 0, afterMb = 0;
  long beforeThreads = 0, peakThreads = 0, afterThreads = 0;
  for (auto _ : state) {
    beforeMb = residentMb();
    beforeThreads = threads();
    {
      auto movie = MPMoviePlayerController::initWithContentURL(clip);
      bool finished = false;
      auto token = NSNotificationCenter::defaultCenter().addObserverForName(
          MPMoviePlayerPlaybackDidFinishNotification, movie.get(), [&](const NSNotification&) { finished = true; });
      movie->play();
      NSRunLoop::main().runUntil([&] {
        peakMb = std::max(peakMb, residentMb());
        peakThreads = std::max(peakThreads, threads());
        return finished;
      }, 30);
      movie->stop();
    }
    settle(2);
    afterMb = residentMb();
    afterThreads = threads();
  }
  std::filesystem::remove(clip);
  NSRunLoop::main().setClock(nullptr);
  AudioBackend::setShared(nullptr);
  state.counters["before_mb"] = beforeMb;
  state.counters["peak_mb"] = peakMb;
  state.counters["after_mb"] = afterMb;
  state.counters["kept_mb"] = afterMb - beforeMb;
  state.counters["threads_before"] = static_cast<double>(beforeThreads);
  state.counters["threads_peak"] = static_cast<double>(peakThreads);
  state.counters["threads_after"] = static_cast<double>(afterThreads);
  state.counters["ratio"] = beforeMb > 0 ? afterMb / beforeMb : 0;
}
BENCHMARK(BM_MovieMemoryBeforeAndAfter)->Unit(benchmark::kMillisecond)->Iterations(1);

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

BENCHMARK_MAIN();
