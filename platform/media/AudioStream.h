#pragma once
// One playing sound: a local file or an http(s) stream, driven by a player class. Backends
// report readiness, failure and the end of the sound from any thread; the stream hands those
// events to its handler on the main queue. Loop counts are handled here, so every backend
// repeats a sound the same way.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// BufferingStarted/BufferingEnded: a stream ran dry and waits for data, then has enough again;
// Interrupted: something else took the sound device; SeekCompleted: the last seek has landed.
enum class AudioEvent { Ready, Failed, Ended, DurationChanged, BufferingStarted, BufferingEnded, Interrupted, SeekCompleted };

// One decoded video picture, 8-bit RGBA rows without padding.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

struct AudioStreamOptions {
  // Decode and show video too (the movie player); audio players leave it off.
  bool video = false;
};

class AudioStream : public std::enable_shared_from_this<AudioStream> {
 public:
  // event, message (the error text of Failed, empty otherwise)
  using Handler = std::function<void(AudioEvent, const std::string&)>;

  virtual ~AudioStream() = default;

  // Starts loading (without playing). A local file that does not exist fails at once.
  virtual void load(const std::string& url) = 0;
  // Waits (at most `timeout` seconds) until the sound could start; false when it cannot be
  // played. Meant for local files, whose answer comes at once.
  virtual bool waitUntilReady(double timeout) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Stops and rewinds to the start.
  virtual void stop() = 0;
  virtual void seek(double seconds) = 0;
  virtual double position() const = 0;
  // Seconds; 0 while unknown.
  virtual double duration() const = 0;
  virtual void setVolume(double volume) = 0;
  virtual bool isPlaying() const = 0;

  // Extra repeats after the first play: 0 plays once, a negative count repeats without end.
  virtual void setNumberOfLoops(int loops);
  int numberOfLoops() const { return loops_; }

  // Streams made with video: the newest picture, on the main queue (pictures the main queue
  // had no time for are skipped).
  using FrameHandler = std::function<void(const VideoFrame&)>;
  virtual void setFrameHandler(FrameHandler handler) { (void)handler; }

  // Main thread. The handler should hold its owner weakly.
  void setHandler(Handler handler);
  const std::string& url() const { return url_; }

  // "file:///a/b.wav" and "/a/b.wav" -> "/a/b.wav"; "" for other schemes.
  static std::string localPath(const std::string& url);
  static bool isRemote(const std::string& url);

 protected:
  // Any thread: queues the event for the main queue.
  void post(AudioEvent event, std::string message = {});
  // Any thread, for backend threads that must not touch the stream itself: events of a load
  // that has since been replaced (an older generation) are dropped.
  static void postTo(const std::weak_ptr<AudioStream>& stream, int generation, AudioEvent event,
                     std::string message = {});
  // Starts a new load: records the URL and returns its generation.
  int beginLoad(const std::string& url);
  int generation() const { return generation_; }

 private:
  void deliver(int generation, AudioEvent event, const std::string& message);

  Handler handler_;
  std::string url_;
  int loops_ = 0;
  int loopsLeft_ = 0;
  std::atomic<int> generation_{0};
};
