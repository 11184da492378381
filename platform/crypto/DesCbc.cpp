#include "crypto/DesCbc.h"

#include <array>
#include <cstdint>

// DES as its standard describes it (tables and all), here rather than from the TLS library: there
// it lives in a legacy module that is loaded, and its algorithm tables built, on first use, which
// took milliseconds off the start of a stored log-in; some systems do not ship that module at all.

namespace des_cbc {
namespace {

using Block = std::uint64_t;
using KeySchedule = std::array<std::uint64_t, 16>;

// Permutations list source bit positions, 1 = the most significant bit of the input.
constexpr std::uint8_t kInitial[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                       62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                       57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                       61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kFinal[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                     38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                     36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                     34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr std::uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                         12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                         22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr std::uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                                2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kKeyChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kKeyChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3, 4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2, 12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0, 11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// The `n` output bits of `table` taken from an input of `width` bits, most significant first.
template <std::size_t n>
std::uint64_t permute(std::uint64_t in, const std::uint8_t (&table)[n], int width) {
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < n; ++i) out = (out << 1) | ((in >> (width - table[i])) & 1);
  return out;
}

std::uint32_t rotate28(std::uint32_t half, int by) { return ((half << by) | (half >> (28 - by))) & 0x0FFFFFFF; }

KeySchedule schedule(std::string_view key) {
  std::uint64_t k = 0;
  for (unsigned char c : key) k = (k << 8) | c;
  const std::uint64_t chosen = permute(k, kKeyChoice1, 64);
  auto c = static_cast<std::uint32_t>(chosen >> 28), d = static_cast<std::uint32_t>(chosen & 0x0FFFFFFF);
  KeySchedule keys{};
  for (int round = 0; round < 16; ++round) {
    c = rotate28(c, kShifts[round]);
    d = rotate28(d, kShifts[round]);
    keys[static_cast<std::size_t>(round)] = permute((std::uint64_t(c) << 28) | d, kKeyChoice2, 56);
  }
  return keys;
}

std::uint32_t feistel(std::uint32_t half, std::uint64_t roundKey) {
  const std::uint64_t mixed = permute(half, kExpansion, 32) ^ roundKey;
  std::uint32_t boxed = 0;
  for (int box = 0; box < 8; ++box) {
    const auto six = static_cast<unsigned>((mixed >> (42 - 6 * box)) & 0x3F);
    const unsigned row = ((six & 0x20) >> 4) | (six & 1), column = (six >> 1) & 0xF;
    boxed = (boxed << 4) | kBoxes[box][row * 16 + column];
  }
  return static_cast<std::uint32_t>(permute(boxed, kRoundPermutation, 32));
}

Block crypt(Block block, const KeySchedule& keys, bool encrypt) {
  const std::uint64_t permuted = permute(block, kInitial, 64);
  auto left = static_cast<std::uint32_t>(permuted >> 32), right = static_cast<std::uint32_t>(permuted);
  for (int round = 0; round < 16; ++round) {
    const std::uint64_t key = keys[static_cast<std::size_t>(encrypt ? round : 15 - round)];
    const std::uint32_t next = left ^ feistel(right, key);
    left = right;
    right = next;
  }
  return permute((std::uint64_t(right) << 32) | left, kFinal, 64);
}

Block load(std::string_view bytes, std::size_t at) {
  Block b = 0;
  for (std::size_t i = 0; i < 8; ++i) b = (b << 8) | static_cast<unsigned char>(bytes[at + i]);
  return b;
}

void store(Block b, std::string& out) {
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((b >> (8 * i)) & 0xFF));
}

}  // namespace
}  // namespace des_cbc

std::string DesCbc::encrypt(std::string_view key8, std::string_view iv8, std::string_view plaintext) {
  if (key8.size() != 8 || iv8.size() != 8) return {};
  const des_cbc::KeySchedule keys = des_cbc::schedule(key8);
  // PKCS#7: 1 to 8 bytes of padding, each holding the count.
  std::string padded(plaintext);
  padded.append(8 - plaintext.size() % 8, static_cast<char>(8 - plaintext.size() % 8));
  std::string out;
  out.reserve(padded.size());
  des_cbc::Block chain = des_cbc::load(iv8, 0);
  for (std::size_t at = 0; at < padded.size(); at += 8) {
    chain = des_cbc::crypt(des_cbc::load(padded, at) ^ chain, keys, true);
    des_cbc::store(chain, out);
  }
  return out;
}

std::optional<std::string> DesCbc::decrypt(std::string_view key8, std::string_view iv8,
                                           std::string_view ciphertext) {
  if (key8.size() != 8 || iv8.size() != 8) return std::nullopt;
  if (ciphertext.empty() || ciphertext.size() % 8 != 0) return std::nullopt;
  const des_cbc::KeySchedule keys = des_cbc::schedule(key8);
  std::string out;
  out.reserve(ciphertext.size());
  des_cbc::Block chain = des_cbc::load(iv8, 0);
  for (std::size_t at = 0; at < ciphertext.size(); at += 8) {
    const des_cbc::Block block = des_cbc::load(ciphertext, at);
    des_cbc::store(des_cbc::crypt(block, keys, false) ^ chain, out);
    chain = block;
  }
  const auto pad = static_cast<unsigned char>(out.back());
  if (pad < 1 || pad > 8) return std::nullopt;
  for (std::size_t i = out.size() - pad; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) != pad) return std::nullopt;
  out.resize(out.size() - pad);
  return out;
}
