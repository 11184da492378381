#pragma once
// The lesson audio player: a queue of audio URLs played one after another, invisibly, through a
// movie player, with a disk cache in the documents folder so that each remote file is fetched
// only once. Starting lesson audio posts "audiopause" (the background music pauses on it).
#include <deque>
#include <memory>
#include <string>
#include <vector>

class MPMoviePlayerController;
class UIButton;
struct NSNotification;

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  // The process-wide player.
  static std::shared_ptr<AudioPlayer> sharedInstance();
  static std::shared_ptr<AudioPlayer> init();

  // Stops, posts "audiopause", queues the URLs and plays them in order.
  void playWithAudios(const std::vector<std::string>& urls);
  void playWithAudios(const std::string& url);
  // Posts "audiopause" and plays `url` alone; the queue is left as it is.
  void play();
  // Empties the queue, stops and drops the current player.
  void stop();
  // True while clips are queued or a player (also a finished one) is held.
  bool isProcessing() const;

  // Upper-case hexadecimal MD5 of the text (32 digits).
  static std::string md5(const std::string& text);
  // The cache file of a remote URL: "<documents>/<MD5 of the URL>.<file name>", where the file
  // name is the last segment of the URL's path with characters outside [A-Za-z0-9._-] made
  // "_"; without a usable name (none, "." or "..") the file is "<documents>/<MD5>".
  static std::string cacheFileForURL(const std::string& url);

  std::string url;
  std::shared_ptr<UIButton> button;

  // The player of the clip now playing or last played (tests).
  std::shared_ptr<MPMoviePlayerController> currentPlayer() const { return current_; }
  std::size_t queuedCount() const { return queue_.size(); }

 protected:
  AudioPlayer() = default;

 private:
  void playList();
  // Plays one clip: from its cache file when there is one, else streamed while it is fetched.
  void playClip(const std::string& clip);
  void dropCurrent();
  void playbackFinished(const NSNotification& notification);

  std::deque<std::string> queue_;
  std::shared_ptr<MPMoviePlayerController> current_;
};
