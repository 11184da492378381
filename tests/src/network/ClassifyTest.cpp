// The password cipher and the text digests, against vectors made independently (openssl enc and
// the published digest and HMAC test vectors).
#include <gtest/gtest.h>

#include <utility>

#include "classify/KpUtil.h"
#include "classify/NSString_Hash.h"
#include "classify/NSString_MD5.h"
#include "classify/NSString_encrypt.h"
#include "foundation/Settings.h"
#include "support/TestEnv.h"

namespace {
class ClassifyTest : public KpTest {};

TEST_F(ClassifyTest, PasswordCipherMatchesOpensslWithTheConfiguredKey) {
  // openssl enc -des-cbc -K 3230313530393039 -iv 3230313530393039 | base64 (key "20150909")
  const std::pair<const char*, const char*> cases[] = {
      {"123456", "WZMpV/itsLA="},
      {"", "RDXp05QCeo0="},                          // one padding block: 12 characters
      {"12345678", "THyRaUv74w9zLVInrzB3Tg=="},      // a full padding block: 24 characters
      {"密码abc", "VqBo04YCVTJGmH1t5WEHsg=="},
  };
  for (auto [password, wire] : cases) {
    EXPECT_EQ(KpUtil::encryptPassWord(password), wire) << password;
    EXPECT_EQ(NSString_encrypt::encryptWithContent(wire, 1, "20150909"), password);
  }
  Settings::shared().set("passwordCipherKey", "87654321");
  EXPECT_NE(KpUtil::encryptPassWord("123456"), "WZMpV/itsLA=");  // the key comes from the settings
}

TEST_F(ClassifyTest, DecipheringRefusesWhatIsNotAValidCipherText) {
  for (const char* bad : {"not base64!", "WZMpV/itsL", "", "QUJD"}) {
    EXPECT_EQ(NSString_encrypt::encryptWithContent(bad, 1, "20150909"), std::nullopt) << bad;
  }
  // Valid padding but bytes that are no UTF-8.
  auto latin1 = NSString_encrypt::encryptWithContent(std::string("\xff\xfe", 2), 0, "20150909");
  ASSERT_TRUE(latin1.has_value());
  EXPECT_EQ(NSString_encrypt::encryptWithContent(*latin1, 1, "20150909"), std::nullopt);
  EXPECT_EQ(NSString_encrypt::encryptWithContent("x", 2, "20150909"), std::nullopt);
  // A short key is filled up with zero bytes, the same on both sides.
  auto shortKey = NSString_encrypt::encryptWithContent("abc", 0, "123");
  EXPECT_EQ(NSString_encrypt::encryptWithContent(*shortKey, 1, std::string("123\0\0\0\0\0", 8)), "abc");
}

// Blanks at the ends go as the web API trims them, the ideographic space and the no-break space
// among them; what lies between stays, and no character is cut.
TEST(TrimBlanksTest, BlanksAtTheEndsGo) {
  const std::pair<const char*, const char*> cases[] = {
      {"  明明 ", "明明"},        {"\u3000小明\u3000", "小明"}, {"\t\n\u00A0a b\r\n", "a b"},
      {"   ", ""},             {"", ""},                  {"小\u3000明", "小\u3000明"},
      {"\u2003\u2028明", "明"}, {"明\u200B", "明\u200B"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(KpUtil::trimBlanks(text), trimmed) << text;
}

TEST(HashTest, DigestsAndHMACsFollowThePublishedVectors) {
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(NSString_Hash::md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(NSString_Hash::md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(NSString_Hash::md5String(std::string("abc\0def", 7)), NSString_Hash::md5String("abc"));
  EXPECT_EQ(NSString_MD5::MD5(fox), "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(NSString_Hash::sha1String("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(NSString_Hash::sha256String("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(NSString_Hash::sha512String("abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  // RFC 2202 / RFC 4231, test case 2.
  const std::string data = "what do ya want for nothing?";
  EXPECT_EQ(NSString_Hash::hmacSHA1StringWithKey(data, "Jefe"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  EXPECT_EQ(NSString_Hash::hmacSHA256StringWithKey(data, "Jefe"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(NSString_Hash::hmacSHA512StringWithKey(data, "Jefe"),
            "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
            "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
  const unsigned char bytes[] = {0x00, 0xAB, 0x0F};
  EXPECT_EQ(NSString_Hash::stringFromBytes(bytes, 3), "00ab0f");
  EXPECT_EQ(NSString_Hash::stringFromBytes(bytes, 0), "");
}

TEST(HashTest, URLEncodeKeepsTheQueryCharacters) {
  EXPECT_EQ(NSString_MD5::URLEncode("a b&c=d/e?f#g中"), "a%20b&c=d/e?f%23g%E4%B8%AD");
  EXPECT_EQ(NSString_MD5::URLEncode("!$'()*+,-.:;@_~"), "!$'()*+,-.:;@_~");
}
}  // namespace
