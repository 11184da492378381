#pragma once
// Small helpers of the video screen: the clock text of a number of seconds, and (unused by the
// app's screens) a file's size, the picture of a local video at a time and a thumbnail writer.
#include <memory>
#include <string>

class UIImage;

class DWTools {
 public:
  // "HH:MM:SS" of the seconds within their day (whole days are dropped); "00:00:00" for a
  // negative count.
  static std::string formatSecondsToString(long long seconds);
  // Bytes, or -1 (with `error` set) when the file's attributes cannot be read.
  static long long getFileSizeWithPath(const std::string& path, std::string* error);
  // The picture of the local video at `seconds`, or null (with `error` set).
  static std::shared_ptr<UIImage> getImage(const std::string& videoPath, double seconds, std::string* error);
  // Writes the picture at 1.0 s as PNG; false (with `error` set) when it cannot.
  static bool saveVideoThumbnailWithVideoPath(const std::string& videoPath, const std::string& pngPath,
                                              std::string* error);
};
