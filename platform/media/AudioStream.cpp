/*
 * Backend events go through post or postTo, which hop to the main queue and call deliver. deliver
 * drops events from a load that has been replaced, handles loop counts, and passes everything else
 * to the handler.
 */
#include "AudioStream.h"

#include "foundation/NSRunLoop.h"

void AudioStream::setNumberOfLoops(int loops) {
  loops_ = loops;
  // Both counts are set, so a new count also applies to the load already under way.
  loopsLeft_ = loops;
}

void AudioStream::setHandler(Handler handler) { handler_ = std::move(handler); }

std::string AudioStream::localPath(const std::string& url) {
  if (url.rfind("file://", 0) == 0) return url.substr(7);
  if (!url.empty() && url[0] == '/') return url;
  if (url.find("://") == std::string::npos && !url.empty()) return url;
  return {};
}

bool AudioStream::isRemote(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void AudioStream::post(AudioEvent event, std::string message) {
  postTo(weak_from_this(), generation_, event, std::move(message));
}

void AudioStream::postTo(const std::weak_ptr<AudioStream>& stream, int generation, AudioEvent event,
                         std::string message) {
  dispatch_async_main([stream, generation, event, message = std::move(message)] {
    if (auto self = stream.lock()) self->deliver(generation, event, message);
  });
}

int AudioStream::beginLoad(const std::string& url) {
  url_ = url;
  // A new load restores the loop budget and raises the generation, so events still queued from the
  // previous load no longer match.
  loopsLeft_ = loops_;
  return ++generation_;
}

void AudioStream::deliver(int generation, AudioEvent event, const std::string& message) {
  if (generation != generation_) return;
  // An end with loops left rewinds and plays instead of reaching the handler. With 2 loops, the
  // first two ends restart the sound (2 to 1 to 0) and the third reaches the handler; a negative
  // count never counts down.
  if (event == AudioEvent::Ended && loopsLeft_ != 0) {
    if (loopsLeft_ > 0) --loopsLeft_;
    seek(0);
    play();
    return;
  }
  // The budget is restored after the final end, so a later play loops again.
  if (event == AudioEvent::Ended) loopsLeft_ = loops_;
  if (handler_) {
    auto handler = handler_;  // the handler may replace itself
    handler(event, message);
  }
}
