#pragma once
// Text helpers of the video screen. The screen uses getTextHeight (the custom alert's content
// height); the others are offered for the screens of the video SDK's demo and unused here:
// date texts, a byte count, icon names by MIME type, index letters, tag stripping, MD5.
#include <string>

#include "quartz/CGGeometry.h"

class NSString_date {
 public:
  // The size the text takes in the system font of 15, word-wrapped within `maxWidth`.
  static CGSize getTextHeight(const std::string& text, double maxWidth);
  // Local dates of milliseconds since 1970: "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss".
  static std::string dateStringFromMilliseconds(long long milliseconds);
  static std::string dateTimeStringFromMilliseconds(long long milliseconds);
  // "512B", "1.5K", "2.0M", "1.2G".
  static std::string stringFromByteCount(long long bytes);
  // "video_icon", "audio_icon", "image_icon", "text_icon" or "file_icon" by the type's family.
  static std::string iconNameForMimeType(const std::string& mimeType);
  // "A" to "P" for "0" to "15", "Q" otherwise.
  static std::string letterForIndexText(const std::string& index);
  // The text without anything between '<' and '>'.
  static std::string stringByStrippingHTML(const std::string& html);
  // Lower-case hexadecimal MD5 of the UTF-8 bytes.
  static std::string md5(const std::string& text);
};
