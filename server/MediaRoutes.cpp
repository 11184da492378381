// "/media/...": files outside "/api".
//   /media/audio/<word>.wav     a short synthesised clip for any word made of letters, digits,
//                               '-' and '_' (a rising and a falling tone whose pitch follows the
//                               word), so every audio URL of the sample course plays the same way;
//   /media/avatar/<name>.png    the fixed avatar pictures "a0" … "a7" and the platform users';
//   /media/referrer/<id>.png    a user's referral QR code (its text is the referral id);
//   /media/upload/avatar/<name> an uploaded avatar.
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "Routes.h"
#include "crypto/Base64.h"

namespace {

// Samples per second. A clip of kSeconds therefore holds 0.6 × 16000 = 9600 samples, or 19200
// bytes of PCM.
constexpr int kRate = 16000;
constexpr double kSeconds = 0.6;
constexpr std::size_t kMaxWord = 64;
constexpr double kPi = 3.14159265358979323846;

// A word longer than kMaxWord is refused, which bounds the hash input and the URL. Bytes are
// passed to isalnum as unsigned char, so a byte above 0x7F never reaches it as a negative value.
bool isWord(const std::string& word) {
  if (word.empty() || word.size() > kMaxWord) return false;
  for (unsigned char c : word) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// Little-endian, as the wav format stores its numbers: 0x1234 is written as 0x34, 0x12.
void put16(std::string& out, std::uint16_t v) {
  out.push_back(char(v & 0xff));
  out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, std::uint16_t(v & 0xffff));
  put16(out, std::uint16_t(v >> 16));
}

// 16-bit mono PCM wav.
std::string wordClip(const std::string& word) {
  // A 32-bit hash of the word's bytes fixes the base pitch between 180 and 299 Hz, so one word
  // always sounds the same.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : word) hash = (hash ^ c) * 16777619u;
  const double base = 180.0 + double(hash % 120);
  const int samples = int(kSeconds * kRate);
  std::string pcm;
  pcm.reserve(std::size_t(samples) * 2);
  double phase = 0;
  for (int i = 0; i < samples; ++i) {
    double t = double(i) / kRate;
    // Two syllables: up, then down.
    const double half = kSeconds / 2;
    // Pitch rises from base to 1.3 × base over the first 0.3 s, then falls to 0.8 × base by the
    // end.
    double f = t < half ? base * (1.0 + 0.3 * t / half) : base * (1.3 - 0.5 * (t - half) / half);
    // Phase is accumulated rather than computed from t × f, so the changing pitch causes no jumps
    // in the waveform.
    phase += 2 * kPi * f / kRate;
    // Each half gets a sine envelope that is 0 at its start and end, which separates the two
    // syllables.
    double syllable = std::sin(kPi * std::fmod(t, half) / half);
    // The three harmonics peak at 1.6 together, so dividing by 1.6 keeps |v| within 0.5. Scaled by
    // 32000, that stays well inside int16.
    double v = 0.5 * syllable * (std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase)) / 1.6;
    put16(pcm, std::uint16_t(std::int16_t(std::lround(v * 32000))));
  }
  std::string out = "RIFF";
  // The RIFF size is the 36 header bytes after this field plus the data. For 9600 samples that is
  // 36 + 19200.
  put32(out, std::uint32_t(36 + pcm.size()));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  // Byte rate is rate × 2 bytes per mono 16-bit sample, and block align is 2.
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, std::uint32_t(pcm.size()));
  return out + pcm;
}


// A round avatar: a disc in a colour taken from the name, a lighter head-and-shoulders shape.
std::string avatarPNG(const std::string& name, int size = 96) {
  // The CRC of the name gives three colour channels in 80–207, so each name keeps its own colour.
  const auto h = static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
  const std::uint8_t r = 80 + (h & 0x7F), g = 80 + ((h >> 8) & 0x7F), b = 80 + ((h >> 16) & 0x7F);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t(size) * size * 4);
  // For size 96, c is 47.5: the disc fills the square, and corners outside it stay transparent.
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - c, dy = y - c;
      const bool inDisc = dx * dx + dy * dy <= c * c;
      // The head is a circle centred at 0.38 × size with radius 0.17 × size. The shoulders are an
      // ellipse centred low at 0.92 × size, and the disc cuts them off.
      const double hx = x - c, hy = y - size * 0.38;
      const bool head = hx * hx + hy * hy <= (size * 0.17) * (size * 0.17);
      const double sx = (x - c) / (size * 0.32), sy = (y - size * 0.92) / (size * 0.30);
      const bool shoulders = sx * sx + sy * sy <= 1.0;
      if (!inDisc) {
        pixels.insert(pixels.end(), {0, 0, 0, 0});
      } else if (head || shoulders) {
        pixels.insert(pixels.end(), {255, 250, 240, 255});
      } else {
        pixels.insert(pixels.end(), {r, g, b, 255});
      }
    }
  }
  return PngWriter::rgba(size, size, pixels);
}

void notFound(httplib::Response& res) {
  res.status = 404;
  res.set_content("", "text/plain");
}

}  // namespace

void registerMediaRoutes(Api& api) {
  api.pagesUnder("/media/audio/", [](const httplib::Request& req, httplib::Response& res) {
    // Only a name ending in ".wav" with at least one byte before it yields a word. "x.wav" gives
    // "x", while ".wav" or "x.mp3" give an empty word and a 404.
    const std::string name = req.matches[1].str();
    const std::string suffix = ".wav";
    const bool wav =
        name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string word = wav ? name.substr(0, name.size() - suffix.size()) : std::string();
    if (!isWord(word)) {
      res.status = 404;
      res.set_content("", "text/plain");
      return;
    }
    res.status = 200;
    res.set_content(wordClip(word), "audio/wav");
  });

  // Avatar pictures: a fixed set, "/media/avatar/a0.png" to "a7.png", plus the platform users'.
  constexpr int kAvatarCount = 8;
  // Each picture is rendered once here, at registration. The lambda captures the bytes, so a
  // request only copies them.
  std::vector<std::string> names;
  for (int i = 0; i < kAvatarCount; ++i) names.push_back(std::string("a").append(std::to_string(i)));
  names.push_back("qq-xiaoming-1001");
  names.push_back("wx-newpupil-01");
  for (const auto& name : names) {
    api.page("/media/avatar/" + name + ".png", [png = avatarPNG(name)](const httplib::Request&, httplib::Response& res) {
      res.status = 200;
      res.set_content(png, "image/png");
    });
  }

  api.pagesUnder("/media/referrer/", [&api](const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    const std::string suffix = ".png";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return notFound(res);
    }
    const std::string referrer = name.substr(0, name.size() - suffix.size());
    // Only referral ids found in users get a code, so other ids answer 404 without drawing
    // anything.
    if (!api.context().db().queryOne("SELECT 1 FROM users WHERE referrer = ?", {referrer})) return notFound(res);
    const std::string png = PngWriter::qrCode(referrer);
    // An empty result from qrCode is answered as 404 too.
    if (png.empty()) return notFound(res);
    res.status = 200;
    res.set_content(png, "image/png");
  });

  api.pagesUnder("/media/upload/avatar/", [&api](const httplib::Request& req, httplib::Response& res) {
    auto row = api.context().db().queryOne("SELECT data FROM avatar_uploads WHERE name = ?",
                                           {std::string(req.matches[1])});
    if (!row) return notFound(res);
    // Stored data that fails to decode as Base64 is answered as 404 instead of sending broken
    // bytes.
    auto bytes = Base64::decode((*row)["data"].get<std::string>());
    if (!bytes) return notFound(res);
    res.status = 200;
    res.set_content(*bytes, "image/jpeg");
  });

}
