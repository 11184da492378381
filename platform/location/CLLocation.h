#pragma once
// A position on the earth (degrees) with its accuracy in metres.
struct CLLocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
};

struct CLLocation {
  CLLocationCoordinate2D coordinate;
  double horizontalAccuracy = 10;
};
