#pragma once
// The reverse geocoder stand-in: the answer (placemarks or an error) and how late it comes are
// set by a test or a script; the completion runs on the main queue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "location/CLLocation.h"
#include "location/CLPlacemark.h"

class CLGeocoder : public std::enable_shared_from_this<CLGeocoder> {
 public:
  OBJECT_CLASS(CLGeocoder)
  using CompletionHandler = std::function<void(const std::vector<CLPlacemark>& placemarks, const std::string& error)>;

  // The completion runs even when the geocoder object has been released meanwhile.
  void reverseGeocodeLocation(const CLLocation& location, CompletionHandler completionHandler);
  bool isGeocoding() const { return pending_ > 0; }

  // ---- The stand-in's settings.
  static void setAnswer(std::vector<CLPlacemark> placemarks, std::string error = {}, double delay = 0);
  static void resetStandIn();
  // Requests made so far (tests read how many were asked).
  static int requestCount();

 private:
  int pending_ = 0;
};
