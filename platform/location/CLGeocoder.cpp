/*
 * Answers every reverse-geocoding request with the placemarks and error last given to setAnswer,
 * kept in one process-wide Answer. It delivers them on the main queue, either after the set delay
 * or on a later turn, and counts requests and pending calls.
 */
#include "location/CLGeocoder.h"

#include "foundation/NSRunLoop.h"

namespace {

struct Answer {
  std::vector<CLPlacemark> placemarks;
  std::string error = "No results were returned.";
  double delay = 0;
  int requests = 0;
};

Answer& answer() {
  static Answer a;
  return a;
}

}  // namespace

void CLGeocoder::setAnswer(std::vector<CLPlacemark> placemarks, std::string error, double delay) {
  auto& a = answer();
  a.placemarks = std::move(placemarks);
  // An empty result with no error gets the default message, so a completion never sees neither. A
  // negative delay becomes 0.
  a.error = a.placemarks.empty() && error.empty() ? "No results were returned." : std::move(error);
  a.delay = delay < 0 ? 0 : delay;
}

void CLGeocoder::resetStandIn() { answer() = Answer{}; }

int CLGeocoder::requestCount() { return answer().requests; }

void CLGeocoder::reverseGeocodeLocation(const CLLocation&, CompletionHandler completionHandler) {
  auto& a = answer();
  ++a.requests;
  ++pending_;
  auto self = shared_from_this();
  // The answer is copied now, so a later setAnswer does not change a request already made.
  // Capturing self keeps the geocoder alive until its completion runs.
  auto placemarks = a.placemarks;
  auto error = a.error;
  auto done = [self, placemarks, error, completionHandler] {
    --self->pending_;
    if (completionHandler) completionHandler(placemarks, error);
  };
  if (a.delay > 0) {
    dispatch_after(a.delay, done);
  } else {
    dispatch_async_main(done);
  }
}
