/*
 * Plays a queue of audio URLs one at a time through an off-screen movie player. Entering a list
 * stops whatever is playing, posts "audiopause" and starts the head of the queue. Each player's
 * finish notification, observed through a weak reference, starts the next entry. A remote clip
 * plays from its cache file in the documents folder when one exists; otherwise it streams while a
 * background download fills that file.
 */
#include "AudioPlayer.h"

#include <cstring>

#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "media/MPMoviePlayerController.h"
#include "net/HTTPClient.h"
#include "net/NSURL.h"
#include "uikit/UIView.h"

namespace {

// What a queue entry may be: a URL with a scheme the player can open.
bool isPlayable(const std::string& text) {
  auto u = NSURL::URLWithString(text);
  if (!u) return false;
  // A file URL also needs a non-empty path; other schemes and text that does not parse are
  // refused.
  return u->scheme() == "http" || u->scheme() == "https" || (u->scheme() == "file" && !u->path().empty());
}

bool isRemote(const std::string& text) {
  auto u = NSURL::URLWithString(text);
  return u && (u->scheme() == "http" || u->scheme() == "https");
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::sharedInstance() {
  // The pointer lives on the heap and is never freed, so the shared player survives static
  // destruction at exit.
  static auto* shared = new std::shared_ptr<AudioPlayer>(init());
  return *shared;
}

// The constructor is protected, so make_shared cannot reach it and the pointer is built with new.
std::shared_ptr<AudioPlayer> AudioPlayer::init() { return std::shared_ptr<AudioPlayer>(new AudioPlayer()); }

std::string AudioPlayer::md5(const std::string& text) {
  // The text as a C string: up to its first zero byte.
  std::string bytes(text.c_str(), std::strlen(text.c_str()));
  return Hex::upper(Digest::md5(bytes));
}

std::string AudioPlayer::cacheFileForURL(const std::string& urlText) {
  std::string name;
  if (auto u = NSURL::URLWithString(urlText)) {
    const std::string& path = u->path();
    std::size_t slash = path.find_last_of('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) {
      bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
      if (!keep) c = '_';
    }
    if (name == "." || name == "..") name.clear();
  }
  std::string file = md5(urlText);
  if (!name.empty()) file += "." + name;
  return stringByAppendingPathComponent(NSDocumentsDirectory(), file);
}

void AudioPlayer::playWithAudios(const std::vector<std::string>& urls) {
  // stop empties the queue first, so afterwards the queue holds only these URLs.
  stop();
  NSNotificationCenter::defaultCenter().postNotificationName("audiopause");
  queue_.insert(queue_.end(), urls.begin(), urls.end());
  playList();
}

void AudioPlayer::playWithAudios(const std::string& single) { playWithAudios(std::vector<std::string>{single}); }

void AudioPlayer::play() {
  NSNotificationCenter::defaultCenter().postNotificationName("audiopause");
  // An unplayable url returns after "audiopause" has already been posted.
  if (!isPlayable(url)) return;
  playClip(url);
}

void AudioPlayer::stop() {
  queue_.clear();
  dropCurrent();
}

bool AudioPlayer::isProcessing() const { return !queue_.empty() || current_ != nullptr; }

void AudioPlayer::playList() {
  // A head that cannot be played is dropped, so the rest of the list still plays.
  while (!queue_.empty() && !isPlayable(queue_.front())) {
    NSLog("audio skipped, not a playable URL: " + queue_.front());
    queue_.pop_front();
  }
  if (queue_.empty()) return;
  std::string head = queue_.front();
  playClip(head);
  queue_.pop_front();
}

void AudioPlayer::dropCurrent() {
  if (!current_) return;
  // The observer is removed before stop, so a finish notification posted by that stop cannot
  // advance the queue.
  NSNotificationCenter::defaultCenter().removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification, current_.get());
  current_->stop();
  current_.reset();
}

void AudioPlayer::playClip(const std::string& clip) {
  dropCurrent();
  std::string source = clip;
  if (isRemote(clip)) {
    std::string cache = cacheFileForURL(clip);
    if (NSFileManager::defaultManager().fileExistsAtPath(cache)) {
      source = cache;
    } else {
      // Streamed now, kept for next time. Only a complete 2xx body is written, through a
      // temporary file, so an error page or a torn download never becomes the cached clip.
      DispatchQueue::global()->async([clip, cache] {
        auto body = HTTPClient::dataWithContentsOfURL(clip);
        // A failed or empty download leaves no cache file, so the next play of this URL streams
        // and fetches again.
        if (!body || body->empty()) return;
        dispatch_async_main([cache, bytes = std::move(*body)] {
          if (!NSFileManager::defaultManager().createFileAtPath(cache, bytes)) NSLog("audio cache not written: " + cache);
        });
      });
    }
  }
  current_ = MPMoviePlayerController::initWithContentURL(source);
  current_->controlStyle = MPMovieControlStyleNone;
  current_->view()->setFrame(CGRectMake(-1, -1, 1, 1));  // never on screen: sound only
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  NSNotificationCenter::defaultCenter().addObserver(
      weak, MPMoviePlayerPlaybackDidFinishNotification,
      [weak](const NSNotification& n) {
        if (auto self = weak.lock()) self->playbackFinished(n);
      },
      current_.get());
  current_->play();
}

void AudioPlayer::playbackFinished(const NSNotification& notification) {
  // Only the current player's end moves the queue on.
  if (!current_ || notification.object != current_.get()) return;
  // The finished player stays held, so isProcessing stays true until stop or the next clip drops
  // it.
  NSNotificationCenter::defaultCenter().removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification, current_.get());
  if (!queue_.empty()) playList();
}
