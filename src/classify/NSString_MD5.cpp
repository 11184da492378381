/*
 * Wraps the MD5 hex of NSString_Hash and percent-encodes text byte by byte, with the letters,
 * digits and listed punctuation passing through unchanged.
 */
#include "NSString_MD5.h"

#include <cstdio>
#include <cstring>

#include "NSString_Hash.h"

std::string NSString_MD5::MD5(const std::string& text) { return NSString_Hash::md5String(text); }

std::string NSString_MD5::URLEncode(const std::string& text) {
  static const char* kKept = "!$&'()*+,-./:;=?@_~";
  std::string out;
  for (unsigned char c : text) {
    bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // `c != 0` is needed because `strchr` also matches the terminating zero of `kKept`; without it
    // a zero byte would be copied instead of becoming %00.
    if (alnum || (c != 0 && std::strchr(kKept, c))) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      // Upper-case, two digits: a space becomes %20, and each byte of a multi-byte UTF-8 character
      // is encoded on its own, e.g. "é" becomes %C3%A9.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}
