/*
 * Keeps the session's category and active flag behind one mutex, and logs each setter call as a
 * line of text so a test can read back, in order, what was asked for; setters clear any error text
 * first and never fail.
 */
#include "AVAudioSession.h"

AVAudioSession& AVAudioSession::sharedInstance() {
  // Allocated once and never deleted, so the session can still be reached while statics are
  // destroyed at exit.
  static auto* session = new AVAudioSession();
  return *session;
}

bool AVAudioSession::setCategory(const std::string& category, std::string* error) {
  if (error) error->clear();
  std::lock_guard<std::mutex> lock(mutex_);
  category_ = category;
  calls_.push_back("category " + category);
  return true;
}

bool AVAudioSession::setActive(bool active, std::string* error) {
  if (error) error->clear();
  std::lock_guard<std::mutex> lock(mutex_);
  active_ = active;
  calls_.push_back(std::string("active ") + (active ? "1" : "0"));
  return true;
}

std::string AVAudioSession::category() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return category_;
}

bool AVAudioSession::isActive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

std::vector<std::string> AVAudioSession::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

// Returns to the state of a new session and empties the log.
void AVAudioSession::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  category_ = AVAudioSessionCategorySoloAmbient;
  active_ = false;
  calls_.clear();
}
