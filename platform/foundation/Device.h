#pragma once
// The device: a per-install identifier kept in the data folder, and the OS version text.
#include <string>

class Device {
 public:
  // A random UUID made on first use and kept in <data folder>/device-id (upper-case, 8-4-4-4-12).
  static std::string identifierForVendor();
  static std::string systemVersion();
  // Forgets the cached identifier (a new data folder in tests).
  static void reset();
};
