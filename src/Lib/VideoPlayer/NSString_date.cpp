/*
 * Formats text for screens: the wrapped size of a text in the 15-point system font, local date
 * strings from millisecond times, byte counts in binary units, icon names from a MIME family,
 * index letters, tag stripping and an MD5 digest. Each is a stateless static helper.
 */
#include "Lib/VideoPlayer/NSString_date.h"

#include <cfloat>
#include <cstdio>
#include <ctime>

#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "uikit/NSAttributedString.h"
#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"

namespace {
std::string localText(long long milliseconds, const char* format) {
  // Milliseconds divide toward zero into whole seconds; localtime_r fills the local time without a
  // shared static buffer.
  std::time_t t = static_cast<std::time_t>(milliseconds / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}
}  // namespace

CGSize NSString_date::getTextHeight(const std::string& text, double maxWidth) {
  NSTextAttributes attributes;
  attributes.font = UIFont::systemFontOfSize(15);
  auto paragraph = std::make_shared<NSParagraphStyle>();
  paragraph->lineBreakMode = NSLineBreakMode::ByWordWrapping;
  paragraph->alignment = NSTextAlignment::Left;
  attributes.paragraphStyle = paragraph;
  // The height limit is FLT_MAX, so only the width wraps lines.
  return boundingRectWithSize(text, CGSizeMake(maxWidth, FLT_MAX),
                              NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading, attributes)
      .size;
}

std::string NSString_date::dateStringFromMilliseconds(long long milliseconds) {
  return localText(milliseconds, "%Y-%m-%d");
}

std::string NSString_date::dateTimeStringFromMilliseconds(long long milliseconds) {
  return localText(milliseconds, "%Y-%m-%d %H:%M:%S");
}

std::string NSString_date::stringFromByteCount(long long bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lldB", bytes < 0 ? 0 : bytes);
  } else if (bytes < 1024LL * 1024) {
    // Each unit starts at a power of 1024: 1536 bytes gives "1.5K", and a negative count prints
    // "0B".
    std::snprintf(text, sizeof text, "%.1fK", bytes / 1024.0);
  } else if (bytes < 1024LL * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1fM", bytes / (1024.0 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1fG", bytes / (1024.0 * 1024 * 1024));
  }
  return text;
}

std::string NSString_date::iconNameForMimeType(const std::string& mimeType) {
  // With no '/', find gives npos and the whole text is the family, so "video" alone still maps to
  // video_icon.
  const std::string family = mimeType.substr(0, mimeType.find('/'));
  if (family == "video") return "video_icon";
  if (family == "audio") return "audio_icon";
  if (family == "image") return "image_icon";
  if (family == "text") return "text_icon";
  return "file_icon";
}

std::string NSString_date::letterForIndexText(const std::string& index) {
  for (int i = 0; i < 16; ++i) {
    // Only the exact decimal text matches, so "01" or " 1" yields "Q".
    if (index == std::to_string(i)) return std::string(1, static_cast<char>('A' + i));
  }
  return "Q";
}

std::string NSString_date::stringByStrippingHTML(const std::string& html) {
  std::string out;
  bool inTag = false;
  for (char c : html) {
    // A '>' outside a tag is kept, and an unclosed '<' drops the rest: "a<b>c>d<e" gives "ac>d".
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) out.push_back(c);
  }
  return out;
}

std::string NSString_date::md5(const std::string& text) { return Hex::lower(Digest::md5(text)); }
