// Word audio: "/media/audio/<word>.wav" answers a short synthesised clip for any word made of
// letters, digits, '-' and '_' (a rising and a falling tone whose pitch follows the word), so
// every audio URL of the sample course plays and the same word always sounds the same.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "MediaRoutes.h"

namespace {

constexpr int kRate = 16000;
constexpr double kSeconds = 0.6;
constexpr std::size_t kMaxWord = 64;
constexpr double kPi = 3.14159265358979323846;

bool isWord(const std::string& word) {
  if (word.empty() || word.size() > kMaxWord) return false;
  for (unsigned char c : word) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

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
    double f = t < half ? base * (1.0 + 0.3 * t / half) : base * (1.3 - 0.5 * (t - half) / half);
    phase += 2 * kPi * f / kRate;
    double syllable = std::sin(kPi * std::fmod(t, half) / half);
    double v = 0.5 * syllable * (std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase)) / 1.6;
    put16(pcm, std::uint16_t(std::int16_t(std::lround(v * 32000))));
  }
  std::string out = "RIFF";
  put32(out, std::uint32_t(36 + pcm.size()));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, std::uint32_t(pcm.size()));
  return out + pcm;
}

}  // namespace

void registerMediaRoutes(Api& api) {
  api.pagesUnder("/media/audio/", [](const httplib::Request& req, httplib::Response& res) {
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
}
