#pragma once
// The app's audio session. There is nothing to configure on the desktop: the calls are kept,
// so a test can see what the app asked for, and always succeed.
#include <mutex>
#include <string>
#include <vector>

inline const std::string AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline const std::string AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline const std::string AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline const std::string AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline const std::string AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AVAudioSession {
 public:
  static AVAudioSession& sharedInstance();

  bool setCategory(const std::string& category, std::string* error = nullptr);
  bool setActive(bool active, std::string* error = nullptr);
  std::string category() const;
  bool isActive() const;
  // "category <name>", "active 1" ... in order.
  std::vector<std::string> calls() const;
  void reset();

 private:
  AVAudioSession() = default;
  mutable std::mutex mutex_;
  std::string category_ = AVAudioSessionCategorySoloAmbient;
  bool active_ = false;
  std::vector<std::string> calls_;
};
