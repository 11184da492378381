#pragma once
// A reverse-geocoding result: the names of the place's administrative levels.
#include <string>

struct CLPlacemark {
  std::string name;
  std::string country;
  std::string administrativeArea;     // province
  std::string locality;               // city
  std::string subLocality;            // district
};
