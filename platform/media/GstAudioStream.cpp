#include "GstAudioStream.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "GstBusWatcher.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"

namespace {
constexpr int kPlayFlagVideo = 1 << 0;
constexpr int kPlayFlagAudio = 1 << 1;
constexpr int kPlayFlagSoftVolume = 1 << 4;

std::shared_ptr<DispatchQueue> teardownQueue() {
  static auto* queue = new std::shared_ptr<DispatchQueue>(DispatchQueue::serial("media.teardown"));
  return *queue;
}

// Pipelines are made here, in the order their loads came: starting GStreamer, loading its
// plugins and finding a file's type take tens of milliseconds that the main thread does not wait
// for (a screen's sound starts as the screen is drawn, not before).
std::shared_ptr<DispatchQueue> makeQueue() {
  static auto* queue = new std::shared_ptr<DispatchQueue>(DispatchQueue::serial("media.make"));
  return *queue;
}

// Whether the file starts as a sound container or stream GStreamer can take: RIFF (wav), AIFF,
// Ogg, FLAC, MP4/M4A, Matroska/WebM, ASF, AMR, Sun audio, an ID3 tag or an MPEG/AAC frame.
bool startsAsSound(const std::string& path) {
  unsigned char b[12] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const std::size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  auto is = [&](std::size_t at, const char* magic) {
    const std::size_t len = std::strlen(magic);
    return n >= at + len && std::memcmp(b + at, magic, len) == 0;
  };
  if (is(0, "RIFF") || is(0, "RIFX") || is(0, "OggS") || is(0, "fLaC") || is(0, "ID3") || is(0, "#!AMR") ||
      is(0, ".snd") || is(4, "ftyp") || (is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))))
    return true;
  if (n >= 4 && b[0] == 0x1A && b[1] == 0x45 && b[2] == 0xDF && b[3] == 0xA3) return true;  // Matroska
  if (n >= 4 && b[0] == 0x30 && b[1] == 0x26 && b[2] == 0xB2 && b[3] == 0x75) return true;  // ASF
  return n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;  // MPEG audio or ADTS frame sync
}

// Pipelines handed to the teardown queue and not yet down.
std::atomic<int> gTeardownsPending{0};

// After the last pipeline is down: its streaming threads stay with GStreamer's pool for half a
// second after their task ends, then wait unused in GLib's for a later pipeline, and what they
// and the decoders freed stays in the process's heap. A video's are many and large, so once they
// are idle they end, and the freed heap goes back to the system.
void tidyAfterTeardown() {
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  if (gTeardownsPending.load() > 0) return;  // the next teardown tidies
  g_thread_pool_stop_unused_threads();
  malloc_trim(0);
}

// A video's decoded pictures are large blocks (a 640 x 360 picture is 900 KB) that the streaming
// threads allocate and free in their own heaps. The C library raises its threshold for serving a
// block from a mapping of its own to the largest block freed so far, so after the first pictures
// they come from those heaps, whose free tops malloc_trim does not hand back: every play left a
// few MB more. A fixed threshold keeps large blocks in mappings that go back to the system when
// freed, so memory stays flat from play to play.
void keepLargeBlocksInTheirOwnMappings() {
  static const bool once = [] { return mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1; }();
  (void)once;
}

GstElement* makeAudioSink(const std::string& name) {
  GstElement* sink = nullptr;
  if (name == "fakesink" || name == "null") {
    sink = gst_element_factory_make("fakesink", nullptr);
    if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  } else if (name == "auto" || name.empty()) {
    sink = gst_element_factory_make("autoaudiosink", nullptr);
  } else {
    sink = gst_element_factory_make(name.c_str(), nullptr);
  }
  if (!sink) {
    sink = gst_element_factory_make("fakesink", nullptr);
    if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  }
  return sink;
}

}  // namespace

// Where a pipeline's bus messages go: the stream's core that has the pipeline now, none while the
// pipeline is kept.
struct BusRoute {
  std::mutex mutex;
  std::shared_ptr<GstStreamCore> core;
};

namespace {
// Ready pipelines of short local sounds whose streams have let go of them, paused at the start,
// so that the next play of the same file (a screen's sound, each time the screen appears) starts
// at once instead of making a pipeline again. Only the make queue touches them.
constexpr std::size_t kKeptMax = 4;
// Longer sounds are taken down when let go of: their decoders and buffers are not kept.
constexpr double kKeptLongest = 2.0;

struct KeptPipeline {
  std::string path;
  std::string sinkName;
  GstElement* pipeline = nullptr;
  // A bus has one watch at a time, and a watch that is removed goes only once the watching thread
  // lets go of it: a kept pipeline keeps its watch, routed to no stream until one takes it.
  GSource* watch = nullptr;
  std::shared_ptr<BusRoute> route;
  double duration = 0;
  // The file as it was when the pipeline was kept: a file changed since is opened afresh.
  struct timespec modified {};
  off_t size = 0;
};

void downNow(KeptPipeline& entry) {
  GstBusWatcher::shared().remove(entry.watch);
  gst_element_set_state(entry.pipeline, GST_STATE_NULL);
  gst_object_unref(entry.pipeline);
}

std::deque<KeptPipeline>& keptPipelines() {
  static auto* kept = new std::deque<KeptPipeline>();
  return *kept;
}

bool fileStat(const std::string& path, struct timespec& modified, off_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  modified = st.st_mtim;
  size = st.st_size;
  return true;
}

// On the make queue: the kept pipeline for the file, taken out of the pool; no pipeline when none.
KeptPipeline takeKept(const std::string& path, const std::string& sinkName) {
  auto& kept = keptPipelines();
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (it->path != path || it->sinkName != sinkName) continue;
    KeptPipeline entry = *it;
    kept.erase(std::next(it).base());
    struct timespec modified {};
    off_t size = 0;
    if (!fileStat(path, modified, size) || size != entry.size || modified.tv_sec != entry.modified.tv_sec ||
        modified.tv_nsec != entry.modified.tv_nsec) {
      downNow(entry);
      return {};
    }
    return entry;
  }
  return {};
}

// Takes down every kept pipeline (at exit, and for tests).
void dropKept() {
  auto queue = makeQueue();
  queue->async([] {
    auto& kept = keptPipelines();
    while (!kept.empty()) {
      downNow(kept.front());
      kept.pop_front();
    }
  });
  if (!queue->isCurrent()) queue->waitIdle();
}

// On the make queue: a pipeline let go of by its stream is rewound, paused, and kept; one that
// cannot be brought back to a ready start (or whose file is gone) is taken down.
void keep(GstElement* pipeline, GSource* watch, std::shared_ptr<BusRoute> route, const std::string& path,
          const std::string& sinkName, double duration) {
  static const bool dropAtExit = [] { return std::atexit([] { dropKept(); }) == 0; }();
  (void)dropAtExit;
  // Paused, then rewound: the seek flushes what is left of the last play, its end included.
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
  GstState state = GST_STATE_VOID_PENDING;
  KeptPipeline entry{path, sinkName, pipeline, watch, std::move(route), duration, {}, 0};
  const bool ready = gst_element_get_state(pipeline, &state, nullptr, GST_SECOND) == GST_STATE_CHANGE_SUCCESS &&
                     state == GST_STATE_PAUSED;
  if (!ready || !fileStat(path, entry.modified, entry.size)) {
    downNow(entry);
    return;
  }
  // What the pipeline posted for its last stream (its end, say) is of no use to the next: the
  // watch, routed to no stream meanwhile, finds nothing left of it.
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* old = gst_bus_pop(bus)) gst_message_unref(old);
  gst_object_unref(bus);
  auto& kept = keptPipelines();
  kept.push_back(std::move(entry));
  while (kept.size() > kKeptMax) {
    downNow(kept.front());
    kept.pop_front();
  }
}
}  // namespace

struct GstStreamCore {
  std::mutex mutex;
  // Told when the make queue has made the pipeline, or given up on it.
  std::condition_variable madeChanged;
  GstElement* pipeline = nullptr;
  GSource* watch = nullptr;
  std::shared_ptr<BusRoute> route;
  // The make queue is done with this load (pipeline made, or failed).
  bool made = false;
  // The make queue is taking the new pipeline to paused: the stream's calls leave its state alone.
  bool starting = false;
  // The stream let go of this load: a pipeline made after it is taken down at once.
  bool closed = false;
  double volume = 1;
  bool prerolled = false;
  bool readySent = false;
  bool ended = false;
  bool failed = false;
  bool buffering = false;
  // A flushing seek is under way; its ASYNC_DONE reports it landed.
  bool seeking = false;
  // The last play was stopped or paused before its end.
  bool cut = false;
  GstState target = GST_STATE_PAUSED;
  double pendingSeek = -1;
  double duration = 0;
  // Posts an event for the stream to the main queue (holds the stream weakly).
  std::function<void(AudioEvent, std::string)> emit;
  // Video: the newest picture and whether the main queue has been told about it. A lock of its
  // own: streaming threads take it, and a flushing seek made under `mutex` waits for them.
  std::mutex frameMutex;
  VideoFrame frame;
  bool framePosted = false;
  std::function<void()> frameReady;

  // Under the lock.
  void queryDuration() {
    gint64 d = 0;
    if (pipeline && gst_element_query_duration(pipeline, GST_FORMAT_TIME, &d) && d > 0) {
      duration = double(d) / GST_SECOND;
    }
  }
  bool seekNow(double seconds) {
    bool ok = pipeline && gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                                  GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                                  gint64(seconds * GST_SECOND));
    if (ok) seeking = true;
    return ok;
  }
};

namespace {

int onBusMessage(GstBus*, GstMessage* message, void* data) {
  auto& route = **static_cast<std::shared_ptr<BusRoute>*>(data);
  std::shared_ptr<GstStreamCore> core;
  {
    std::lock_guard<std::mutex> lock(route.mutex);
    core = route.core;
  }
  if (!core) return TRUE;
  std::unique_lock<std::mutex> lock(core->mutex);
  if (!core->pipeline) return TRUE;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE: {
      core->prerolled = true;
      if (core->pendingSeek >= 0) {
        double t = core->pendingSeek;
        core->pendingSeek = -1;
        core->seekNow(t);
      }
      double before = core->duration;
      core->queryDuration();
      auto emit = core->emit;
      bool first = !core->readySent;
      core->readySent = true;
      // A seek made while prerolling lands with a later ASYNC_DONE.
      bool landed = core->seeking && core->pendingSeek < 0 && !first;
      if (landed) core->seeking = false;
      bool changed = core->duration != before;
      lock.unlock();
      if (first) emit(AudioEvent::Ready, {});
      else if (changed) emit(AudioEvent::DurationChanged, {});
      if (landed) emit(AudioEvent::SeekCompleted, {});
      break;
    }
    case GST_MESSAGE_DURATION_CHANGED: {
      core->queryDuration();
      auto emit = core->emit;
      lock.unlock();
      emit(AudioEvent::DurationChanged, {});
      break;
    }
    case GST_MESSAGE_EOS: {
      core->ended = true;
      auto emit = core->emit;
      lock.unlock();
      emit(AudioEvent::Ended, {});
      break;
    }
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &error, &debug);
      std::string text = error && error->message ? error->message : "playback error";
      if (error) g_error_free(error);
      g_free(debug);
      bool already = core->failed;
      core->failed = true;
      auto emit = core->emit;
      lock.unlock();
      if (!already) emit(AudioEvent::Failed, text);
      break;
    }
    case GST_MESSAGE_BUFFERING: {
      gint percent = 100;
      gst_message_parse_buffering(message, &percent);
      AudioEvent told = AudioEvent::Ready;
      if (percent < 100 && !core->buffering && core->target == GST_STATE_PLAYING) {
        core->buffering = true;
        gst_element_set_state(core->pipeline, GST_STATE_PAUSED);
        told = AudioEvent::BufferingStarted;
      } else if (percent >= 100 && core->buffering) {
        core->buffering = false;
        gst_element_set_state(core->pipeline, core->target);
        told = AudioEvent::BufferingEnded;
      }
      auto emit = core->emit;
      lock.unlock();
      if (told != AudioEvent::Ready) emit(told, {});
      break;
    }
    default:
      break;
  }
  return TRUE;
}

void freeRouteRef(void* data) { delete static_cast<std::shared_ptr<BusRoute>*>(data); }

// Routes the pipeline's bus to the core (under the core's lock).
void routeTo(const std::shared_ptr<GstStreamCore>& core, const std::shared_ptr<BusRoute>& route) {
  std::lock_guard<std::mutex> lock(route->mutex);
  route->core = core;
  core->route = route;
}

GstFlowReturn onNewSample(GstAppSink* sink, gpointer data) {
  auto* core = static_cast<GstStreamCore*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  GstCaps* caps = gst_sample_get_caps(sample);
  GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
  int w = 0, h = 0;
  if (s) {
    gst_structure_get_int(s, "width", &w);
    gst_structure_get_int(s, "height", &h);
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (w > 0 && h > 0 && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    std::size_t stride = map.size / std::size_t(h);
    std::function<void()> notify;
    {
      std::lock_guard<std::mutex> lock(core->frameMutex);
      core->frame.width = w;
      core->frame.height = h;
      core->frame.rgba.resize(std::size_t(w) * h * 4);
      for (int y = 0; y < h; ++y) {
        std::memcpy(core->frame.rgba.data() + std::size_t(y) * w * 4, map.data + y * stride, std::size_t(w) * 4);
      }
      if (!core->framePosted && core->frameReady) {
        core->framePosted = true;
        notify = core->frameReady;
      }
    }
    gst_buffer_unmap(buffer, &map);
    if (notify) notify();
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

}  // namespace

GstAudioStream::GstAudioStream(AudioStreamOptions options, std::string sinkName)
    : options_(options), sinkName_(std::move(sinkName)) {}

GstAudioStream::~GstAudioStream() { teardown(); }

void GstAudioStream::teardown() {
  if (!core_) return;
  GstElement* pipeline = nullptr;
  GSource* watch = nullptr;
  bool keepIt = false;
  double duration = 0;
  std::shared_ptr<BusRoute> route;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    pipeline = core_->pipeline;
    watch = core_->watch;
    route = std::move(core_->route);
    duration = core_->duration;
    // A short local sound that opened and played well is kept ready for its next play; one
    // stopped halfway may still post the end it was reaching, and is taken down.
    const bool playingOn = core_->target == GST_STATE_PLAYING && !core_->ended;
    keepIt = pipeline && !options_.video && !isRemote(url()) && core_->prerolled && !core_->failed &&
             !core_->buffering && !core_->cut && !playingOn && duration > 0 && duration <= kKeptLongest;
    core_->pipeline = nullptr;
    core_->watch = nullptr;
    core_->closed = true;
  }
  {
    std::lock_guard<std::mutex> lock(core_->frameMutex);
    core_->frameReady = nullptr;
  }
  if (route) {
    std::lock_guard<std::mutex> lock(route->mutex);
    route->core.reset();
  }
  if (keepIt) {
    makeQueue()->async([pipeline, watch, route, path = localPath(url()), sinkName = sinkName_, duration] {
      keep(pipeline, watch, route, path, sinkName, duration);
    });
  } else {
    takeDown(core_, pipeline, watch);
  }
  core_.reset();
}

std::size_t GstAudioStream::keptCount() {
  std::size_t count = 0;
  auto queue = makeQueue();
  queue->async([&count] { count = keptPipelines().size(); });
  queue->waitIdle();
  return count;
}

void GstAudioStream::dropKeptPipelines() { dropKept(); }

void GstAudioStream::takeDown(const std::shared_ptr<GstStreamCore>& core, GstElement* pipeline, GSource* watch) {
  // A watch or pipeline exists only once the bus watcher (and GStreamer) has started.
  if (watch) GstBusWatcher::shared().remove(watch);
  if (!pipeline) return;
  // Keeps the core (the appsink callback's data) alive until the pipeline is down.
  ++gTeardownsPending;
  teardownQueue()->async([pipeline, core] {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (--gTeardownsPending == 0) tidyAfterTeardown();
  });
}

void GstAudioStream::load(const std::string& url) {
  teardown();
  int generation = beginLoad(url);
  core_ = std::make_shared<GstStreamCore>();
  std::weak_ptr<AudioStream> weak = weak_from_this();
  core_->emit = [weak, generation](AudioEvent event, std::string message) {
    postTo(weak, generation, event, std::move(message));
  };
  core_->volume = volume_;
  looksLikeSound_ = false;

  std::string path = localPath(url);
  const bool remote = isRemote(url);
  if (!remote && (path.empty() || !NSFileManager::defaultManager().fileExistsAtPath(path))) {
    core_->failed = true;
    core_->made = true;
    post(AudioEvent::Failed, "cannot open " + url);
    return;
  }
  if (!remote) looksLikeSound_ = startsAsSound(path);
  if (options_.video) keepLargeBlocksInTheirOwnMappings();
  if (frameHandler_) setFrameHandler(frameHandler_);
  makeQueue()->async([core = core_, url, path, remote, video = options_.video, sinkName = sinkName_] {
    makePipeline(core, remote ? url : path, remote, video, sinkName);
  });
}

void GstAudioStream::makePipeline(const std::shared_ptr<GstStreamCore>& core, const std::string& where, bool remote,
                                  bool video, const std::string& sinkName) {
  auto giveUp = [&core](const std::string& why) {
    std::unique_lock<std::mutex> lock(core->mutex);
    const bool wasClosed = core->closed;
    core->failed = true;
    core->made = true;
    auto emit = core->emit;
    lock.unlock();
    core->madeChanged.notify_all();
    if (!wasClosed) emit(AudioEvent::Failed, why);
  };
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    if (core->closed) {
      core->made = true;
      return;
    }
  }
  auto& watcher = GstBusWatcher::shared();  // starts GStreamer the first time
  if (!remote && !video) {
    KeptPipeline kept = takeKept(where, sinkName);
    if (kept.pipeline) return adopt(core, kept.pipeline, kept.watch, kept.route, kept.duration);
  }
  std::string uri = remote ? where : std::string();
  if (!remote) {
    GError* error = nullptr;
    gchar* made = gst_filename_to_uri(where.c_str(), &error);
    if (made) uri = made;
    g_free(made);
    if (error) g_error_free(error);
  }
  if (uri.empty()) return giveUp("cannot open " + where);
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) return giveUp("no playbin");
  int flags = kPlayFlagAudio | kPlayFlagSoftVolume | (video ? kPlayFlagVideo : 0);
  g_object_set(playbin, "uri", uri.c_str(), "flags", flags, nullptr);
  g_object_set(playbin, "audio-sink", makeAudioSink(sinkName), nullptr);
  if (video) {
    GstElement* appsink = gst_element_factory_make("appsink", nullptr);
    if (appsink) {
      GstCaps* caps = gst_caps_from_string("video/x-raw,format=RGBA");
      g_object_set(appsink, "caps", caps, "sync", TRUE, "max-buffers", 1, "drop", TRUE, nullptr);
      gst_caps_unref(caps);
      GstAppSinkCallbacks callbacks{};
      callbacks.new_sample = onNewSample;
      gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, core.get(), nullptr);
      g_object_set(playbin, "video-sink", appsink, nullptr);
    }
  }

  GstBus* bus = gst_element_get_bus(playbin);
  {
    std::unique_lock<std::mutex> lock(core->mutex);
    core->made = true;
    if (core->closed) {
      // Let go of while it was being made.
      lock.unlock();
      gst_object_unref(bus);
      core->madeChanged.notify_all();
      takeDown(core, playbin, nullptr);
      return;
    }
    core->pipeline = playbin;
    core->starting = true;
    auto route = std::make_shared<BusRoute>();
    routeTo(core, route);
    core->watch = watcher.watch(bus, onBusMessage, new std::shared_ptr<BusRoute>(route), freeRouteRef);
  }
  gst_object_unref(bus);
  // Outside the lock, as plugins load and the file's type is found here: the stream's calls
  // meanwhile only note what they want (seeks wait for the preroll as they always do).
  gst_element_set_state(playbin, GST_STATE_PAUSED);
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    core->starting = false;
    if (core->pipeline) {
      g_object_set(playbin, "volume", core->volume, nullptr);
      if (core->target == GST_STATE_PLAYING) gst_element_set_state(playbin, GST_STATE_PLAYING);
    }
  }
  core->madeChanged.notify_all();
}

void GstAudioStream::adopt(const std::shared_ptr<GstStreamCore>& core, GstElement* pipeline, GSource* watch,
                           const std::shared_ptr<BusRoute>& route, double duration) {
  std::unique_lock<std::mutex> lock(core->mutex);
  core->made = true;
  if (core->closed) {
    lock.unlock();
    core->madeChanged.notify_all();
    takeDown(core, pipeline, watch);
    return;
  }
  // Paused at its start and prerolled: ready as a new pipeline is at its first preroll.
  core->pipeline = pipeline;
  core->prerolled = true;
  core->readySent = true;
  core->duration = duration;
  core->watch = watch;
  routeTo(core, route);
  g_object_set(pipeline, "volume", core->volume, nullptr);
  if (core->pendingSeek > 0) core->seekNow(core->pendingSeek);
  core->pendingSeek = -1;
  if (core->target == GST_STATE_PLAYING) gst_element_set_state(pipeline, GST_STATE_PLAYING);
  auto emit = core->emit;
  lock.unlock();
  core->madeChanged.notify_all();
  emit(AudioEvent::Ready, {});
}

bool GstAudioStream::waitUntilMade(double timeout) const {
  if (!core_) return false;
  std::unique_lock<std::mutex> lock(core_->mutex);
  // Made, and its first state change asked for: until then the new pipeline stands at NULL with
  // nothing pending, and a wait for its preroll would end at once.
  core_->madeChanged.wait_for(lock, std::chrono::duration<double>(timeout),
                              [this] { return core_->made && !core_->starting; });
  return core_->made && !core_->starting && core_->pipeline && !core_->failed;
}

bool GstAudioStream::waitUntilReady(double timeout) {
  if (!core_) return false;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->failed) return false;
  }
  // A local sound is judged by how its file starts, without waiting for the pipeline: one that
  // then cannot be decoded reports Failed.
  if (!options_.video && !isRemote(url())) return looksLikeSound_;
  return waitUntilPrerolled(timeout);
}

bool GstAudioStream::waitUntilPrerolled(double timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  if (!waitUntilMade(timeout)) return false;
  GstElement* pipeline = nullptr;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->failed || !core_->pipeline) return false;
    pipeline = GST_ELEMENT(gst_object_ref(core_->pipeline));
  }
  const double left = std::max(0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
  GstState state, pending;
  GstStateChangeReturn r = gst_element_get_state(pipeline, &state, &pending, GstClockTime(left * GST_SECOND));
  gst_object_unref(pipeline);
  bool ok = r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL;
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (ok) core_->queryDuration();
  return ok && !core_->failed;
}

void GstAudioStream::play() {
  if (!core_) return;
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->failed) return;
  core_->target = GST_STATE_PLAYING;
  core_->cut = false;
  if (core_->pipeline && !core_->starting && !core_->buffering) gst_element_set_state(core_->pipeline, GST_STATE_PLAYING);
}

void GstAudioStream::pause() {
  if (!core_) return;
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->failed) return;
  if (core_->target == GST_STATE_PLAYING && !core_->ended) core_->cut = true;
  core_->target = GST_STATE_PAUSED;
  if (core_->pipeline && !core_->starting) gst_element_set_state(core_->pipeline, GST_STATE_PAUSED);
}

void GstAudioStream::stop() {
  if (!core_) return;
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->failed) return;
  if (core_->target == GST_STATE_PLAYING && !core_->ended) core_->cut = true;
  core_->target = GST_STATE_PAUSED;
  core_->ended = false;
  core_->pendingSeek = -1;
  core_->buffering = false;
  // Back to the start, paused: the pipeline stays prerolled so position and duration hold.
  if (core_->pipeline && !core_->starting) gst_element_set_state(core_->pipeline, GST_STATE_PAUSED);
  if (!core_->prerolled || !core_->seekNow(0)) core_->pendingSeek = 0;
}

void GstAudioStream::seek(double seconds) {
  if (!core_) return;
  if (seconds < 0) seconds = 0;
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->failed) return;
  core_->ended = false;
  if (!core_->prerolled || !core_->seekNow(seconds)) core_->pendingSeek = seconds;
}

double GstAudioStream::position() const {
  if (!core_) return 0;
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->pendingSeek >= 0) return core_->pendingSeek;
  if (core_->ended) return core_->duration;
  gint64 p = 0;
  if (core_->pipeline && gst_element_query_position(core_->pipeline, GST_FORMAT_TIME, &p) && p >= 0) {
    return double(p) / GST_SECOND;
  }
  return 0;
}

double GstAudioStream::duration() const {
  if (!core_) return 0;
  bool opening = false;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    opening = core_->duration <= 0 && !core_->prerolled && !core_->failed;
  }
  // A local sound's length is known once it is open: asked for early, it waits for that.
  if (opening && !options_.video && !isRemote(url())) waitUntilPrerolled(5.0);
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->duration <= 0) core_->queryDuration();
  return core_->duration;
}

void GstAudioStream::setVolume(double volume) {
  volume_ = volume < 0 ? 0 : volume;
  if (!core_) return;
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->volume = volume_;
  if (core_->pipeline && !core_->starting) g_object_set(core_->pipeline, "volume", volume_, nullptr);
}

bool GstAudioStream::isPlaying() const {
  if (!core_) return false;
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->target == GST_STATE_PLAYING && !core_->ended && !core_->failed;
}

void GstAudioStream::setFrameHandler(FrameHandler handler) {
  frameHandler_ = std::move(handler);
  if (!core_) return;
  std::weak_ptr<AudioStream> weak = weak_from_this();
  std::weak_ptr<GstStreamCore> weakCore = core_;
  std::lock_guard<std::mutex> lock(core_->frameMutex);
  core_->frameReady = [weak, weakCore] {
    dispatch_async_main([weak, weakCore] {
      auto self = std::static_pointer_cast<GstAudioStream>(weak.lock());
      auto core = weakCore.lock();
      if (!self || !core || self->core_ != core) return;
      VideoFrame frame;
      {
        std::lock_guard<std::mutex> lock(core->frameMutex);
        frame = core->frame;
        core->framePosted = false;
      }
      if (self->frameHandler_) self->frameHandler_(frame);
    });
  };
}
