#pragma once
// A player for one sound from a file of the app package or from bytes in memory. Making one
// checks that the sound can be played; when it cannot, the factory gives null (and the reason
// through `error`). The check does not wait for the sound to be decoded (the GStreamer backend
// looks at how the file starts): a sound that then cannot be decoded reaches the delegate's
// decode error. The finished message reaches the delegate on the main queue. Destroying
// the player ends its sound.
#include <memory>
#include <string>

#include "AudioStream.h"

class AVAudioPlayer;

class AVAudioPlayerDelegate {
 public:
  virtual ~AVAudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) {
    (void)player;
    (void)successfully;
  }
  virtual void audioPlayerDecodeErrorDidOccur(AVAudioPlayer& player, const std::string& error) {
    (void)player;
    (void)error;
  }
};

class AVAudioPlayer : public std::enable_shared_from_this<AVAudioPlayer> {
 public:
  // A file path or a file:// URL.
  static std::shared_ptr<AVAudioPlayer> initWithContentsOfURL(const std::string& url, std::string* error = nullptr);
  // The sound's encoded bytes (wav, mp3, ...).
  static std::shared_ptr<AVAudioPlayer> initWithData(const std::string& data, std::string* error = nullptr);
  ~AVAudioPlayer();

  bool prepareToPlay();
  bool play();
  void pause();
  // Stops; the position stays where it was, so play() goes on from there.
  void stop();
  bool isPlaying() const;

  // Extra repeats after the first play; negative repeats until stopped.
  int numberOfLoops() const { return numberOfLoops_; }
  void setNumberOfLoops(int loops);
  float volume() const { return volume_; }
  void setVolume(float volume);
  double currentTime() const;
  void setCurrentTime(double seconds);
  double duration() const;
  const std::string& url() const { return url_; }

  std::weak_ptr<AVAudioPlayerDelegate> delegate;

 private:
  AVAudioPlayer() = default;
  bool open(const std::string& path, std::string* error);
  void handle(AudioEvent event, const std::string& message);

  std::shared_ptr<AudioStream> stream_;
  std::string url_;
  std::string dataFile_;  // temporary file of initWithData, removed with the player
  int numberOfLoops_ = 0;
  float volume_ = 1;
  bool playing_ = false;
  double stoppedAt_ = -1;  // the position kept by stop()
};
