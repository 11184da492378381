// The demo server's account paths over loopback: code purposes and channels, wrong tries and
// the resend limit, registration's checks, avatar uploads, referral binding.
#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/Settings.h"
#include "foundation/Value.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

namespace {

// Each test gets its own DemoServer and a client bound to its loopback port, so codes, send limits
// and new accounts from one test never reach another.
class AccountsApi : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    server = std::make_unique<DemoServer>();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  // Sends the access_token header only once a token is held; no response returns before any
  // parsing, and a body that does not parse becomes a default-constructed Value.
  Value get(const std::string& path, const httplib::Params& params = {}) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("access_token", token);
    auto res = client->Get("/api" + path, params, headers);
    if (!res) return nullptr;
    return parseJSON(res->body).value_or(Value());
  }
  // Same header rule as get(), but the fields go out as multipart form data, which every account
  // write below uses.
  Value post(const std::string& path, const httplib::MultipartFormDataItems& items) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("access_token", token);
    auto res = client->Post("/api" + path, headers, items);
    if (!res) return nullptr;
    return parseJSON(res->body).value_or(Value());
  }
  // Success needs both a JSON object and a success field equal to true; a missing field or a
  // non-object reply counts as failure.
  static bool ok(const Value& reply) { return reply.is_object() && reply["success"] == true; }
  static std::string message(const Value& reply) { return stringValue(valueFor(reply, "message")); }

  // Asks for a code, then reads it back through the server's /Test/LastSmsCode path; the send is
  // only checked with EXPECT, so the read-back runs even after a refusal.
  std::string sendCode(const std::string& mobile, const std::string& type) {
    EXPECT_TRUE(ok(get("/SMS/Send", {{"Mobile", mobile}, {"Type", type}, {"bType", "SMSVoice"}})));
    return stringValue(valueFor(valueFor(get("/Test/LastSmsCode", {{"Mobile", mobile}}), "data"), "Code"));
  }
  bool check(const std::string& mobile, const std::string& type, const std::string& code) {
    return ok(get("/SMS/CheckVerificationCode", {{"Mobile", mobile}, {"Type", type}, {"SMSCode", code}}));
  }
  // The Settings key serves as both DES key and initialisation vector, and the ciphertext goes out
  // Base64-encoded; registration and log-in both send passwords this way.
  static std::string encipher(const std::string& password) {
    const std::string key = Settings::shared().string("passwordCipherKey");
    return Base64::encode(DesCbc::encrypt(key, key, password));
  }
  // A token bound to the demo pupil (or another account).
  void logIn(const std::string& mobile = "13800000001", const std::string& userName = "xiaoming",
             const std::string& password = "123456") {
    const std::string ts = std::to_string(static_cast<long long>(std::time(nullptr)));
    // Nonces run 1001, 1002 and on up to 9999, then wrap to 1000 (the 9000th call gives 1000 + 0),
    // so each log-in in a test sends a fresh four-digit nonce.
    const std::string nonce = std::to_string(1000 + (++nonces) % 9000);
    // The signature is the lower-case hex MD5 of tokenSecret, timestamp and nonce, joined in that
    // order.
    const std::string sig = Hex::lower(Digest::md5(Settings::shared().string("tokenSecret") + ts + nonce));
    // Clearing first makes get() ask for the new token without the previous access_token header.
    token.clear();
    token = stringValue(valueFor(
        valueFor(get("/Token/Access_Token", {{"timestamp", ts}, {"nonce", nonce}, {"appid", "iphone"}, {"signature", sig}}),
                 "data"),
        "access_token"));
    // A failed ASSERT here ends only logIn, not the calling test.
    ASSERT_FALSE(token.empty());
    ASSERT_TRUE(ok(post("/Account/Login", {{"Mobile", mobile, "", ""},
                                           {"UserName", userName, "", ""},
                                           {"Password", encipher(password), "", ""},
                                           {"UserType", "Student-", "", ""}})));
  }
  // Every registration uses the password secret1; an empty referrer or region is still sent, as an
  // empty field.
  Value registerAccount(const std::string& name, const std::string& mobile, const std::string& code,
                        const std::string& referrer = "", const std::string& region = "") {
    return post("/Account/Register", {{"UserName", name, "", ""},
                                      {"Mobile", mobile, "", ""},
                                      {"Password", encipher("secret1"), "", ""},
                                      {"RegionCode", region, "", ""},
                                      {"Referrer", referrer, "", ""},
                                      {"SMSCode", code, "", ""}});
  }

  std::unique_ptr<DemoServer> server;
  std::unique_ptr<httplib::Client> client;
  std::string token;
  int nonces = 0;
};

// A code sent as type 7 passes the check under type 1, while type 3 and another number both fail
// with the same code.
TEST_F(AccountsApi, ACodeServesItsPurposeOnBothChannelsOnly) {
  const std::string code = sendCode("13700000101", "7");  // registration, by voice call
  ASSERT_EQ(code.size(), 6u);
  EXPECT_TRUE(check("13700000101", "1", code));   // the text type of the same purpose
  EXPECT_FALSE(check("13700000101", "3", code));  // password reset is another purpose
  EXPECT_FALSE(check("13700000102", "1", code));  // another number
}

TEST_F(AccountsApi, WrongTriesUseTheCodeUp) {
  const std::string code = sendCode("13700000103", "1");
  // The guess can never equal the real code, so each of the five tries is wrong.
  const std::string wrong = code == "111111" ? "222222" : "111111";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(check("13700000103", "1", wrong));
  // After five wrong tries even the right code fails.
  EXPECT_FALSE(check("13700000103", "1", code));
}

TEST_F(AccountsApi, SendingIsLimitedPerChannel) {
  sendCode("13700000104", "1");
  const Value again = get("/SMS/Send", {{"Mobile", "13700000104"}, {"Type", "1"}, {"bType", "SMSVoice"}});
  EXPECT_FALSE(ok(again));
  EXPECT_NE(message(again).find("频繁"), std::string::npos);
  // The voice call is another channel, and it carries the same code.
  const std::string first = stringValue(valueFor(valueFor(get("/Test/LastSmsCode", {{"Mobile", "13700000104"}}), "data"), "Code"));
  EXPECT_EQ(sendCode("13700000104", "7"), first);
}

TEST_F(AccountsApi, SendRefusals) {
  // Each case pairs a number and type with the exact refusal message; none of these requests sends
  // bType.
  const struct {
    const char* mobile;
    const char* type;
    const char* message;
  } cases[] = {
      {"1370000010", "1", "手机号码格式不正确"},
      {"23700000105", "1", "手机号码格式不正确"},
      {"13700000105", "2", "验证码类型不正确"},
      {"13800000001", "1", "该手机号已注册"},
      {"13700000105", "3", "该手机号未注册"},
  };
  for (const auto& c : cases) {
    const Value reply = get("/SMS/Send", {{"Mobile", c.mobile}, {"Type", c.type}});
    // The number and type are streamed into the failure output to name the failing case.
    EXPECT_FALSE(ok(reply)) << c.mobile << " " << c.type;
    EXPECT_EQ(message(reply), c.message);
  }
}

TEST_F(AccountsApi, RegistrationChecksAndUsesTheCodeUp) {
  const std::string code = sendCode("13700000106", "1");
  // None of the four refusals below uses the code up, since the same code then registers
  // successfully.
  EXPECT_EQ(message(registerAccount("xiaoming", "13700000106", code)), "该用户名已被使用");
  EXPECT_EQ(message(registerAccount("newpupil", "13700000106", code, "KP9999")), "推荐人不存在");
  EXPECT_EQ(message(registerAccount("newpupil", "13700000106", code, "", "999999")), "所选地区不存在");
  // The wrong code is whichever of 000000 and 111111 differs from the real one.
  EXPECT_EQ(message(registerAccount("newpupil", "13700000106", "000000" == code ? "111111" : "000000")),
            "验证码错误或已过期");
  // KP1001 is the demo pupil's own code, as the self-binding refusal below shows.
  const Value made = registerAccount("newpupil", "13700000106", code, "KP1001", "320000");
  ASSERT_TRUE(ok(made)) << made.dump();
  EXPECT_EQ(message(registerAccount("newpupil2", "13700000106", code)), "该手机号已注册");

  // Logging in as the new account makes ReferencesInfo report the referrer bound at registration.
  logIn("13700000106", "newpupil", "secret1");
  const Value referrer = get("/User/ReferencesInfo");
  EXPECT_EQ(valueFor(referrer, "data")["Bindid"], "KP1001");
  EXPECT_EQ(valueFor(referrer, "data")["BindName"], "小明");
}

TEST_F(AccountsApi, AvatarMustBeAJpegUpToOneMegabyte) {
  logIn();
  EXPECT_FALSE(ok(post("/User/UpdateAvatar", {{"Avatar", Base64::encode("not a picture"), "", ""}})));
  EXPECT_FALSE(ok(post("/User/UpdateAvatar", {{"Avatar", "@@@", "", ""}})));
  // Starts with the JPEG start-of-image bytes and ends with the end-of-image bytes, but holds 3 +
  // 1048576 + 2 = 1048581 bytes, just past one megabyte, so only its size can get it refused.
  std::string big = "\xFF\xD8\xFF";
  big += std::string(1024 * 1024, 'x') + "\xFF\xD9";
  EXPECT_FALSE(ok(post("/User/UpdateAvatar", {{"Avatar", Base64::encode(big), "", ""}})));

  auto image = UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(200, 200));
  const Value reply = post("/User/UpdateAvatar", {{"Avatar", Base64::encode(image->jpegData(1.0)), "", ""}});
  ASSERT_TRUE(ok(reply)) << reply.dump();
  const std::string url = stringValue(reply["data"]);
  // rfind at position 0 is a prefix test: the returned URL must lie under the server's avatar
  // upload path.
  ASSERT_EQ(url.rfind(server->baseUrl() + "/media/upload/avatar/", 0), 0u) << url;
  // The client already points at the server, so the base URL is cut off to leave the path.
  auto res = client->Get(url.substr(server->baseUrl().size()));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
  auto served = UIImage::imageWithData(res->body);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->size().width, 200);
}

TEST_F(AccountsApi, ReferrerBindingRefusesSelfUnknownAndASecondOne) {
  logIn();
  EXPECT_EQ(message(post("/User/BindReferences", {{"Referrer", "KP1001", "", ""}})), "不能绑定自己为推荐人");
  // An id carrying quote characters matches no account and gets the unknown-referrer message.
  EXPECT_EQ(message(post("/User/BindReferences", {{"Referrer", "KP1' OR '1'='1", "", ""}})), "推荐人不存在");
  const Value bound = post("/User/BindReferences", {{"Referrer", "KP2001", "", ""}});
  ASSERT_TRUE(ok(bound));
  EXPECT_EQ(bound["data"]["BindName"], "王老师");
  // Once bound, a second binding is refused, even to the same referrer.
  EXPECT_FALSE(ok(post("/User/BindReferences", {{"Referrer", "KP2001", "", ""}})));
}

TEST_F(AccountsApi, PagesAndReferralPictures) {
  auto qr = client->Get("/media/referrer/KP2001.png");
  ASSERT_TRUE(qr);
  EXPECT_EQ(qr->status, 200);
  EXPECT_EQ(qr->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(client->Get("/media/referrer/KP0.png")->status, 404);
  auto page = client->Get("/CMS/ClassTypeInfo?ename=bljs_jyb_1");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("基础一级"), std::string::npos);
  // The encoded name decodes to a script tag; the 404 page must not contain it.
  auto unknown = client->Get("/CMS/ClassTypeInfo?ename=%3Cscript%3E");
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(unknown->body.find("<script>"), std::string::npos);
  EXPECT_EQ(client->Get("/CMS/learningRobotList")->status, 200);
}

}  // namespace
