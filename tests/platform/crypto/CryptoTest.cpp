// Digests, HMAC, PBKDF2 and DES-CBC against published vectors and vectors made independently
// with the openssl command-line tool; Base64 and hex round trips and refusals.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestEnv.h"
#include "crypto/Base64.h"
#include "crypto/ConstantTime.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SecureRandom.h"
#include "foundation/Settings.h"

namespace {

// Decodes hex test input; on bad hex it records a non-fatal failure and returns an empty string,
// so the test goes on.
std::string unhex(const std::string& h) {
  auto bytes = Hex::decode(h);
  EXPECT_TRUE(bytes.has_value()) << h;
  return bytes.value_or("");
}

const std::string kMillionDigits =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const std::string kAbc448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

}  // namespace

// Each case pairs a digest function with its input and the expected lowercase hex; the functions
// return raw bytes, hence Hex::lower before comparing.
TEST(Digest, PublishedVectors) {
  struct Case {
    std::string (*fn)(std::string_view);
    std::string input;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {Digest::md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {Digest::md5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {Digest::md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {Digest::md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {Digest::md5, kMillionDigits, "57edf4a22be3c955ac49da2e2107b67a"},
      {Digest::sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {Digest::sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {Digest::sha1, kAbc448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {Digest::sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {Digest::sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Digest::sha256, kAbc448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {Digest::sha512, "",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
       "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
      {Digest::sha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex::lower(c.fn(c.input)), c.hex) << "input '" << c.input << "'";
  }
  // Bytes after a zero byte are digested too.
  EXPECT_NE(Digest::md5(std::string("a\0b", 3)), Digest::md5("a"));
}

// Each case is a key, the data and the expected hex; key20 is 20 bytes of 0x0b.
TEST(Digest, HmacPublishedVectors) {
  struct Case {
    std::string (*fn)(std::string_view, std::string_view);
    std::string key;
    std::string data;
    std::string hex;
  };
  const std::string key20(20, '\x0b');
  const std::string jefe = "what do ya want for nothing?";
  const std::vector<Case> cases = {
      {Digest::hmacSha1, key20, "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Digest::hmacSha1, "Jefe", jefe, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {Digest::hmacSha256, key20, "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Digest::hmacSha256, "Jefe", jefe,
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      // A key longer than the block is hashed first.
      {Digest::hmacSha256, std::string(131, '\xaa'),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {Digest::hmacSha512, key20, "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
       "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
      {Digest::hmacSha512, "Jefe", jefe,
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
       "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex::lower(c.fn(c.key, c.data)), c.hex) << "data '" << c.data << "'";
  }
}

// One iteration with 64 bytes of output, which is two SHA-256 blocks, and 4096 iterations with 32
// bytes, which is one.
TEST(Pbkdf2, PublishedVectors) {
  EXPECT_EQ(Hex::lower(Pbkdf2::hmacSha256("passwd", "salt", 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  EXPECT_EQ(Hex::lower(Pbkdf2::hmacSha256("password", "salt", 4096, 32)),
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

// Keys longer than a hash block, empty inputs and lengths that end inside a block, against the
// library's own PBKDF2.
TEST(Pbkdf2, AgreesWithTheLibrarysOwnDerivation) {
  struct Case {
    std::string password, salt;
    int iterations;
    std::size_t length;
  };
  // Passwords of 65 and 200 bytes are longer than the 64-byte HMAC block and exactly 64 bytes fits
  // it; the cases also cover an empty password and salt, a multi-byte UTF-8 password and a
  // 300-byte salt. The lengths 40, 20 and 1 end inside a 32-byte output block, while 96 is three
  // whole blocks.
  const Case cases[] = {{std::string(65, 'k'), "salt", 3, 32},   {std::string(200, 'p'), "s", 2, 40},
                        {std::string(64, 'x'), "block", 5, 32},  {"", "", 2, 20},
                        {"明明123", "0123456789abcdef", 100, 96}, {"pw", std::string(300, 's'), 7, 1}};
  for (const auto& c : cases) {
    // The library writes straight into this presized buffer; it must return 1, or the comparison
    // would be against zeros.
    std::string expected(c.length, '\0');
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(c.password.data(), static_cast<int>(c.password.size()),
                                reinterpret_cast<const unsigned char*>(c.salt.data()), static_cast<int>(c.salt.size()),
                                c.iterations, EVP_sha256(), static_cast<int>(c.length),
                                reinterpret_cast<unsigned char*>(expected.data())),
              1);
    EXPECT_EQ(Hex::lower(Pbkdf2::hmacSha256(c.password, c.salt, c.iterations, c.length)), Hex::lower(expected))
        << "password of " << c.password.size() << " bytes, " << c.iterations << " iterations";
  }
  // Zero iterations throws invalid_argument instead of returning output.
  EXPECT_THROW(Pbkdf2::hmacSha256("pw", "salt", 0, 32), std::invalid_argument);
}

// lower and upper differ only in letter case; decode takes mixed case but rejects odd length
// ("abc") and non-hex characters ("zz").
TEST(Hex, CaseAndDecode) {
  EXPECT_EQ(Hex::lower(std::string("\x00\xab\xff", 3)), "00abff");
  EXPECT_EQ(Hex::upper(std::string("\x00\xab\xff", 3)), "00ABFF");
  EXPECT_EQ(Hex::lower(""), "");
  EXPECT_EQ(Hex::decode("00AbfF"), std::string("\x00\xab\xff", 3));
  EXPECT_FALSE(Hex::decode("abc").has_value());
  EXPECT_FALSE(Hex::decode("zz").has_value());
}

// The known pairs cover inputs that need two, one and no padding characters, and the '+' and '/'
// characters; then all 256 byte values round-trip, and encoding 100 bytes adds no line breaks.
TEST(Base64, RoundTripsAndRefusesBadInput) {
  const std::vector<std::pair<std::string, std::string>> known = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
  };
  for (const auto& [plain, text] : known) {
    EXPECT_EQ(Base64::encode(plain), text);
    EXPECT_EQ(Base64::decode(text), plain) << text;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(Base64::decode(Base64::encode(all)), all);
  EXPECT_EQ(Base64::encode(std::string(100, 'x')).find('\n'), std::string::npos);

  // These are refused: missing or short padding, too much padding, padding first or followed by
  // more data, spaces and newlines, '-' and '_', and non-zero unused bits. For example, in "Zh==",
  // 'h' leaves the low four bits 0001 after the first byte.
  for (std::string bad : {"Zg", "Zg=", "Zm9", "Z===", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm-v",
                          "Zm_v", "=Zm9", "Zh==", "Zm9="}) {
    EXPECT_FALSE(Base64::decode(bad).has_value()) << "'" << bad << "'";
  }
  // Valid text followed by NUL bytes is refused too; the explicit length of 8 keeps the NULs in
  // the string.
  EXPECT_FALSE(Base64::decode(std::string("Zm8=\0\0\0\0", 8)).has_value());
}

// Each case checks the exact ciphertext, then decrypts it back. An empty text gives one 8-byte pad
// block, 6 bytes give one block, 8 bytes give two because a full pad block is added, 17 bytes give
// three, and the two-character UTF-8 text is 6 bytes, one block.
TEST(DesCbc, MatchesOpensslCommandLine) {
  // FIPS 81 CBC example (plus the PKCS#7 block) and password-like inputs under the cipher key
  // "20150909"; all made with `openssl enc -des-cbc -provider legacy -provider default`.
  struct Case {
    std::string keyHex, ivHex, plain, cipherHex;
  };
  // Hex of the 8-byte value used as both key and IV in the later cases.
  const std::string k = "3230313530393039";
  const std::vector<Case> cases = {
      {"0123456789abcdef", "1234567890abcdef", "Now is the time for all ",
       "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f662c16a27e4fcf277"},
      {k, k, "", "4435e9d394027a8d"},
      {k, k, "123456", "59932957f8adb0b0"},
      {k, k, "12345678", "4c7c91694bfbe30f732d5227af30774e"},
      {k, k, "hello world, DES!", "58bb6dd5fdc64da6bd210426e9b7c03b8718058edcd33158"},
      {k, k, "密码", "e844d55fc612aec5"},
  };
  for (const auto& c : cases) {
    const std::string key = unhex(c.keyHex), iv = unhex(c.ivHex);
    const std::string cipher = DesCbc::encrypt(key, iv, c.plain);
    EXPECT_EQ(Hex::lower(cipher), c.cipherHex) << "'" << c.plain << "'";
    EXPECT_EQ(DesCbc::decrypt(key, iv, cipher), c.plain) << "'" << c.plain << "'";
  }
}

// Every key bit, block count and pad length against the TLS library's own DES (its legacy
// module, where the system has it), both ways.
TEST(DesCbc, AgreesWithTheLibrarysDesEverywhere) {
  // DES-CBC is fetched only if the legacy provider loads; without it the test skips after
  // unloading whatever did load.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER* fallback = OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* des = legacy ? EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr) : nullptr;
  if (!des) {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (fallback) OSSL_PROVIDER_unload(fallback);
    GTEST_SKIP() << "no DES in this system's TLS library to compare with";
  }
  // Encrypts with the library's DES-CBC and its default padding; out is sized plain+8 because
  // padding adds at most one block, then cut to the bytes actually written.
  auto library = [&](const std::string& key, const std::string& iv, const std::string& plain) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(plain.size() + 8, '\0');
    int n = 0, tail = 0;
    EVP_EncryptInit_ex2(ctx, des, reinterpret_cast<const unsigned char*>(key.data()),
                        reinterpret_cast<const unsigned char*>(iv.data()), nullptr);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
  };
  // A fixed-seed linear congruential generator, so every run covers the same 200 inputs; each byte
  // is bits 16..23 of the new state.
  std::uint32_t seed = 20150909;
  auto byte = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>(seed >> 16);
  };
  for (int round = 0; round < 200; ++round) {
    // Plain lengths cycle 0..40 (round % 41), which covers every pad length 1..8 over several
    // block counts.
    std::string key(8, '\0'), iv(8, '\0'), plain(static_cast<std::size_t>(round % 41), '\0');
    for (auto* s : {&key, &iv, &plain})
      for (auto& c : *s) c = byte();
    // Rounds 0..63 replace the key with zeros and exactly one set bit: round 0 sets bit 0 of byte
    // 0, round 9 bit 1 of byte 1, round 63 bit 7 of byte 7.
    if (round < 64) key = std::string(8, '\0'), key[static_cast<std::size_t>(round / 8)] = static_cast<char>(1 << (round % 8));
    const std::string cipher = DesCbc::encrypt(key, iv, plain);
    ASSERT_EQ(Hex::lower(cipher), Hex::lower(library(key, iv, plain))) << "round " << round;
    ASSERT_EQ(DesCbc::decrypt(key, iv, cipher), plain) << "round " << round;
  }
  EVP_CIPHER_free(des);
  OSSL_PROVIDER_unload(legacy);
  OSSL_PROVIDER_unload(fallback);
}

TEST(DesCbc, RefusesBadCipherText) {
  const std::string k = unhex("3230313530393039");
  // Blocks whose plain text ends in a bad pad: 0x00, 0x03 0x02, 0x09 (made with -nopad).
  for (const char* hex : {"541ccf38e06fd542", "fc3c8a6d9939ed5f", "0c4a76dee55c2a66"}) {
    EXPECT_FALSE(DesCbc::decrypt(k, k, unhex(hex)).has_value()) << hex;
  }
  // Also refused: empty input, 9 bytes (not a multiple of 8) and a key that is not 8 bytes;
  // encrypting with a 9-byte key gives an empty string.
  EXPECT_FALSE(DesCbc::decrypt(k, k, "").has_value());
  EXPECT_FALSE(DesCbc::decrypt(k, k, unhex("4435e9d394027a8d00")).has_value());
  EXPECT_FALSE(DesCbc::decrypt("short", k, unhex("4435e9d394027a8d")).has_value());
  EXPECT_EQ(DesCbc::encrypt("123456789", k, "x"), "");
}

class PasswordCipher : public KpTest {};

// The configured key must be 8 bytes. Up to 7 bytes of password the result is one block, 8 bytes
// or 12 Base64 characters; from 8 bytes it is two blocks, 16 bytes or 24 characters, because
// padding always adds at least one byte.
TEST_F(PasswordCipher, ConfiguredKeyGivesBlockSizedBase64) {
  const std::string key = Settings::shared().string("passwordCipherKey");
  ASSERT_EQ(key.size(), 8u);
  struct Case {
    std::string password;
    std::size_t base64Length;
  };
  for (const auto& c : std::vector<Case>{{"", 12}, {"1234567", 12}, {"12345678", 24}, {"123456789", 24}}) {
    const std::string text = Base64::encode(DesCbc::encrypt(key, key, c.password));
    EXPECT_EQ(text.size(), c.base64Length) << "'" << c.password << "'";
    // Fixed key and vector: the same password always gives the same text.
    EXPECT_EQ(text, Base64::encode(DesCbc::encrypt(key, key, c.password)));
    // The Base64 text decodes and decrypts back to the password.
    EXPECT_EQ(DesCbc::decrypt(key, key, *Base64::decode(text)), c.password);
  }
}

// bytes(0) is empty and bytes(33) has 33 bytes; hexToken(16) gives 32 lowercase hex characters,
// and two tokens differ; over 200 draws, uniform stays within 1000..9999, both ends included.
TEST(SecureRandom, SizesAndVariety) {
  EXPECT_EQ(SecureRandom::bytes(0).size(), 0u);
  EXPECT_EQ(SecureRandom::bytes(33).size(), 33u);
  const std::string a = SecureRandom::hexToken(16), b = SecureRandom::hexToken(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  for (int i = 0; i < 200; ++i) {
    long long n = SecureRandom::uniform(1000, 9999);
    ASSERT_GE(n, 1000);
    ASSERT_LE(n, 9999);
  }
}

// Strings of different lengths are unequal, and bytes after an embedded NUL are compared too.
TEST(ConstantTime, Equals) {
  EXPECT_TRUE(ConstantTime::equals("", ""));
  EXPECT_TRUE(ConstantTime::equals("abc", "abc"));
  EXPECT_FALSE(ConstantTime::equals("abc", "abd"));
  EXPECT_FALSE(ConstantTime::equals("abc", "abcd"));
  EXPECT_FALSE(ConstantTime::equals(std::string("a\0b", 3), std::string("a\0c", 3)));
}
