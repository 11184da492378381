// The app against the demo server's token lifetime: a token unused for a month ends, and the
// log-in at the next start brings the pupil back; a password reset elsewhere ends the tokens
// the app holds for its data paths.
#include <httplib.h>
#include <sqlite3.h>

#include "AppFixture.h"
#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "network/KpNetwork.h"

namespace {

class TokenLifetime : public AppTest {
 protected:
  // A user path as the app's screens call it; the reply's envelope, or null when none came.
  Value appGet(const std::string& path) {
    Value reply;
    bool done = false;
    KpNetwork::GETWithURL(
        path, Value::object(),
        [&](const Value& r) {
          reply = r;
          done = true;
        },
        [&](const Value&, const std::string&) { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }, 20)) << path;
    return reply;
  }

  void sqlOnServer(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server->dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
};

TEST_F(TokenLifetime, APupilWhoseTokenEndedIsBackInAfterTheNextStart) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  logInAsPupil();
  ASSERT_EQ(appGet("/User/GetPowerQuantity")["success"], true);

  // A month and a day without use.
  sqlOnServer("UPDATE tokens SET last_used_at = strftime('%s','now') - 31*86400");
  EXPECT_EQ(appGet("/User/GetPowerQuantity")["code"], 401);

  restart();
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  EXPECT_EQ(sentTo("/Account/Login").size(), 2u);
  Value back = appGet("/User/GetPowerQuantity");
  EXPECT_EQ(back["success"], true) << back.dump();
}

TEST_F(TokenLifetime, ATokenFromBeforeAPasswordResetIsRefusedOnADataPath) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  logInAsPupil();
  ASSERT_EQ(appGet("/User/GetPowerQuantity")["success"], true);

  // The password is reset from another phone.
  httplib::Client other("127.0.0.1", server->port());
  ASSERT_TRUE(other.Get("/api/SMS/Send?Mobile=13800000001&Type=3"));
  auto code = other.Get("/api/Test/LastSmsCode?Mobile=13800000001");
  ASSERT_TRUE(code);
  const std::string key = Settings::shared().string("passwordCipherKey");
  auto reset = other.Post("/api/User/FindPwd",
                          httplib::Params{{"UserAccount", "xiaoming"},
                                          {"Mobile", "13800000001"},
                                          {"Password", Base64::encode(DesCbc::encrypt(key, key, "changed-77"))},
                                          {"SMSCode", stringValue((*parseJSON(code->body))["data"]["Code"])}});
  ASSERT_TRUE(reset);
  ASSERT_NE(reset->body.find("\"success\":true"), std::string::npos) << reset->body;

  Value refused = appGet("/User/GetPowerQuantity");
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(refused["code"], 401);
}

}  // namespace
