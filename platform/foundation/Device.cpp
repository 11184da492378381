/*
 * Provides a per-install identifier and the system version text. The identifier is read from a
 * device-id file in the home directory, or made as a random UUID and written there. It is cached
 * together with the home it came from. One mutex guards the cache, and reset clears it.
 */
#include "Device.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "NSFileManager.h"
#include "Settings.h"

namespace {
std::mutex deviceMutex;
std::string cachedId;
std::string cachedHome;

std::string makeUuid() {
  std::random_device rd;
  unsigned char b[16];
  for (auto& c : b) c = static_cast<unsigned char>(rd() & 0xFF);
  // Sets the version nibble to 4 and the variant bits to binary 10, the layout of a random UUID.
  b[6] = (b[6] & 0x0F) | 0x40;
  b[8] = (b[8] & 0x3F) | 0x80;
  // 36 characters plus the terminating NUL.
  char out[37];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}
}  // namespace

std::string Device::identifierForVendor() {
  std::lock_guard<std::mutex> lock(deviceMutex);
  std::string home = NSHomeDirectory();
  // A different home directory, such as a new data folder, misses the cache and reads from the new
  // path.
  if (!cachedId.empty() && cachedHome == home) return cachedId;
  std::string path = stringByAppendingPathComponent(home, "device-id");
  auto& fm = NSFileManager::defaultManager();
  auto stored = fm.contentsAtPath(path);
  // Only a 36-byte file counts as a stored identifier; anything else is replaced by a new one.
  if (stored && stored->size() == 36) {
    cachedId = *stored;
  } else {
    cachedId = makeUuid();
    fm.createFileAtPath(path, cachedId, 0600);
  }
  cachedHome = home;
  return cachedId;
}

std::string Device::systemVersion() { return Settings::shared().string("device.systemVersion", "9.3"); }

void Device::reset() {
  std::lock_guard<std::mutex> lock(deviceMutex);
  cachedId.clear();
  cachedHome.clear();
}
