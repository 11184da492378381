/*
 * Reads the system wall clock as fractional seconds since the epoch.
 */
#include "Clock.h"

#include <chrono>

double RealClock::now() const {
  using namespace std::chrono;
  return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}
