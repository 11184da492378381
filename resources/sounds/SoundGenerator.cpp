// Writes the app's sounds as 16-bit mono PCM wav files, and the playlists of the background
// music as XML property lists, into the folder given as the only argument.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One step of a melody: a frequency in hertz held for a number of seconds; melody() plays any
// frequency of zero or below as silence.
struct Note {
  double frequency;  // 0 is a rest
  double seconds;
};

// Collects samples as doubles at a fixed rate; each call appends after what is already there, so
// sounds play in the order the calls are made, and write() turns the whole buffer into a wav file.
class Track {
 public:
  explicit Track(int rate) : rate_(rate) {}

  // A tone gliding from f0 to f1 with a short attack and an exponential decay.
  void tone(double f0, double f1, double seconds, double loudness, double decay = 6.0, double overtone = 0.25) {
    // The frequency moves linearly from f0 toward f1 over the n samples, and the phase is
    // accumulated step by step rather than computed from f times t, so a glide has no jumps. The
    // attack ramps up over the first 5 ms (about 110 samples at 22050 Hz) and the release fades
    // the last 10 ms.
    int n = int(seconds * rate_);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      double t = double(i) / rate_;
      double f = f0 + (f1 - f0) * (double(i) / n);
      phase += 2 * kPi * f / rate_;
      double attack = std::min(1.0, t / 0.005);
      double release = std::min(1.0, (seconds - t) / 0.01);
      double env = attack * release * std::exp(-decay * t);
      double v = std::sin(phase) + overtone * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
      // With the default overtone 0.25 the three sines together peak at no more than 1 + 0.25 +
      // 0.1 = 1.35, so dividing by 1.35 keeps the sample within loudness; write() clamps anything
      // beyond 1.
      samples_.push_back(loudness * env * v / (1.35));
    }
  }
  // A short burst of filtered noise (a click or a page turn).
  void noise(double seconds, double loudness, double smoothing, unsigned seed) {
    int n = int(seconds * rate_);
    double last = 0;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      double white = double((seed >> 8) & 0xffff) / 32768.0 - 1.0;
      // A one-pole low-pass: a smaller smoothing follows the noise more slowly and sounds duller,
      // so the page turn (0.15) is softer than the click (0.6). The half-sine envelope starts and
      // ends at zero.
      last += smoothing * (white - last);
      double t = double(i) / rate_;
      double env = std::sin(kPi * t / seconds);
      samples_.push_back(loudness * env * last);
    }
  }
  void rest(double seconds) { samples_.insert(samples_.end(), std::size_t(seconds * rate_), 0.0); }
  void melody(const std::vector<Note>& notes, double loudness) {
    for (const auto& note : notes) {
      if (note.frequency <= 0) rest(note.seconds);
      else tone(note.frequency, note.frequency, note.seconds, loudness, 3.0, 0.3);
    }
  }

  bool write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](std::uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto u16 = [&](std::uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
    // Two bytes a sample; the RIFF size counts everything after its first 8 bytes, the 36
    // remaining header bytes plus the data. For example 0.1 s at 22050 Hz is 2205 samples, 4410
    // data bytes and a RIFF size of 4446.
    std::uint32_t dataBytes = std::uint32_t(samples_.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(std::uint32_t(rate_));
    u32(std::uint32_t(rate_ * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (double s : samples_) {
      double c = std::max(-1.0, std::min(1.0, s));
      // Clamped to [-1, 1] and scaled to at most ±32000; the cast through int16 gives the
      // two's-complement bits that u16 writes lowest byte first.
      u16(std::uint16_t(std::int16_t(std::lround(c * 32000))));
    }
    return bool(out);
  }

 private:
  int rate_;
  std::vector<double> samples_;
};

// Equal temperament from 440 Hz: note(3) is about 523.3 Hz, note(-9) about 261.6 Hz, and 12 steps
// double the frequency.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Names are written without escaping, so they must hold no XML special characters; the result only
// reports whether the stream is still good.
bool writePlaylist(const std::string& path, const std::vector<std::string>& names) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<plist version=\"1.0\">\n<array>\n";
  for (const auto& name : names) out << "\t<string>" << name << "</string>\n";
  out << "</array>\n</plist>\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // ok is only ever cleared through &=, so every file is still attempted after a failure and the
  // exit code tells whether any failed.
  bool ok = true;
  constexpr int kUiRate = 22050;
  constexpr int kMusicRate = 11025;

  Track click(kUiRate);
  click.noise(0.012, 0.5, 0.6, 7);
  click.tone(1800, 1400, 0.04, 0.4, 60);
  ok &= click.write(dir + "/ui_click_in.wav");

  Track page(kUiRate);
  page.noise(0.12, 0.35, 0.15, 11);
  ok &= page.write(dir + "/ui_page.wav");

  Track yes(kUiRate);
  yes.tone(note(3), note(3), 0.1, 0.5, 8);
  yes.tone(note(10), note(10), 0.18, 0.5, 8);
  ok &= yes.write(dir + "/ui_yes.wav");

  Track no(kUiRate);
  no.tone(note(-2), note(-2), 0.12, 0.5, 8);
  no.tone(note(-7), note(-9), 0.2, 0.5, 8);
  ok &= no.write(dir + "/ui_no.wav");

  Track error(kUiRate);
  for (int i = 0; i < 3; ++i) {
    error.tone(180, 170, 0.08, 0.45, 4, 0.8);
    error.rest(0.03);
  }
  ok &= error.write(dir + "/ui_error.wav");

  const double q = 0.25;  // a quarter note
  const int C = 3, D = 5, E = 7, F = 8, G = 10, A = 12, Bb = 13, C5 = 15;
  std::vector<std::vector<Note>> melodies = {
      {{note(C), q}, {note(E), q}, {note(G), q}, {note(E), q}, {note(F), q}, {note(A), q}, {note(G), 2 * q},
       {note(E), q}, {note(D), q}, {note(C), 2 * q}},
      {{note(G), q}, {note(A), q}, {note(G), q}, {note(E), q}, {note(C), q}, {note(D), q}, {note(E), 2 * q},
       {0, q / 2}, {note(D), q}, {note(C), 2 * q}},
      {{note(F), q}, {note(A), q}, {note(C5), q}, {note(A), q}, {note(Bb), q}, {note(G), q}, {note(A), 2 * q},
       {note(G), q}, {note(E), q}, {note(F), 2 * q}},
      {{note(C5), q}, {note(G), q}, {note(E), q}, {note(G), q}, {note(A), q}, {note(F), q}, {note(D), 2 * q},
       {note(E), q}, {note(G), q}, {note(C), 2 * q}},
  };
  // names[i] is written from melodies[i]; the playlists below group the first two files and the
  // last two.
  const char* names[] = {"music_1.wav", "music_2.wav", "music2_1.wav", "music2_2.wav"};
  for (int i = 0; i < 4; ++i) {
    Track track(kMusicRate);
    track.melody(melodies[std::size_t(i)], 0.35);
    ok &= track.write(dir + "/" + names[i]);
  }
  ok &= writePlaylist(dir + "/music.plist", {"music_1.wav", "music_2.wav"});
  ok &= writePlaylist(dir + "/music2.plist", {"music2_1.wav", "music2_2.wav"});

  if (!ok) {
    std::fprintf(stderr, "could not write the sounds into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
