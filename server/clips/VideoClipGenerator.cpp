// kp-clipgen: the demo server's lesson clips, made at build time. Four clips of four seconds,
// each with a test pattern and a tone of its own, each in three sizes (160x90, 320x180,
// 640x360), as Theora/Vorbis in Matroska: "<dir>/clip<N>-<height>.mkv", and a subtitle file
// beside each clip ("<dir>/clip<N>.srt", CRLF lines). Matroska rather than Ogg: its header holds
// the length, which a player streaming an Ogg file over HTTP can only estimate (and does badly
// for clips this short).
//   kp-clipgen DIR
#include <gst/gst.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Clip {
  const char* pattern;
  int frequency;
  const char* lines[2];
};

const Clip kClips[] = {
    {"smpte", 330, {"Hello, boys and girls.", "Today we learn the simple present."}},
    {"ball", 440, {"Let us practise together.", "He goes to school every day."}},
    {"circular", 523, {"One book, two books.", "Plural nouns end in s."}},
    {"pinwheel", 392, {"Read the passage first.", "Then answer the questions."}},
};

struct Size {
  int width;
  int height;
};
const Size kSizes[] = {{160, 90}, {320, 180}, {640, 360}};

bool encode(const Clip& clip, Size size, const std::string& path) {
  // 100 pictures at 25 per second and 40 buffers of 4410 samples at 44100 Hz: four seconds each.
  const std::string description =
      "videotestsrc pattern=" + std::string(clip.pattern) + " num-buffers=100 ! video/x-raw,width=" +
      std::to_string(size.width) + ",height=" + std::to_string(size.height) +
      ",framerate=25/1 ! videoconvert ! theoraenc ! queue ! matroskamux name=mux ! filesink location=\"" + path +
      "\" audiotestsrc wave=sine volume=0.3 freq=" + std::to_string(clip.frequency) +
      " samplesperbuffer=4410 num-buffers=40 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc ! "
      "queue ! mux.";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline || error) {
    std::fprintf(stderr, "kp-clipgen: %s\n", error ? error->message : "cannot build the pipeline");
    if (error) g_error_free(error);
    if (pipeline) gst_object_unref(pipeline);
    return false;
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message =
      gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message && !ok) {
    GError* err = nullptr;
    gst_message_parse_error(message, &err, nullptr);
    std::fprintf(stderr, "kp-clipgen: %s: %s\n", path.c_str(), err ? err->message : "error");
    if (err) g_error_free(err);
  }
  if (message) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

bool writeSubtitles(const Clip& clip, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "1\r\n00:00:00,000 --> 00:00:02,000\r\n" << clip.lines[0] << "\r\n\r\n"
      << "2\r\n00:00:02,000 --> 00:00:04,000\r\n" << clip.lines[1] << "\r\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kp-clipgen DIR\n");
    return 2;
  }
  gst_init(nullptr, nullptr);
  const std::string dir = argv[1];
  int n = 0;
  for (const auto& clip : kClips) {
    ++n;
    const std::string stem = dir + "/clip" + std::to_string(n);
    for (const auto& size : kSizes) {
      if (!encode(clip, size, stem + "-" + std::to_string(size.height) + ".mkv")) return 1;
    }
    if (!writeSubtitles(clip, stem + ".srt")) return 1;
  }
  return 0;
}
