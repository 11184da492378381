/*
 * Gives each test a DemoServer of its own and an httplib client on its port, plus helpers that
 * build the requests the app sends. A test normally calls freshToken for a signed token request,
 * then login with that token, then sends user paths with the token as a header; loggedInToken does
 * the first two steps in one call. Every reply goes through envelope, which records gtest failures
 * for a wrong shape and hands back the decoded object. dbNumber and dbExec open the server's
 * database file directly to read or change state behind the API.
 */
#pragma once
// The demo server over loopback HTTP, for the server's own tests: a fresh server per test, the
// signed token request, the enciphered log-in and envelope checks.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/Settings.h"
#include "foundation/Value.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"

// The four fields the log-in form carries; userType is sent exactly as written, hyphen included.
struct Login {
  std::string mobile, userName, password, userType;
};
inline const Login kPupil{"13800000001", "xiaoming", "123456", "Student-"};
inline const Login kTeacher{"13900000001", "laoshi", "123456", "Teacher-"};

class DemoApi : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    // A new server per test keeps tokens, nonces and database rows from leaking between tests.
    server = std::make_unique<DemoServer>();
    ASSERT_GT(server->port(), 0);
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  static long long now() { return static_cast<long long>(std::time(nullptr)); }

  // The signature is the lower-case hex MD5 of the configured token secret followed by timestamp
  // and nonce, with no separators.
  static std::string sign(const std::string& timestamp, const std::string& nonce) {
    return Hex::lower(Digest::md5(Settings::shared().string("tokenSecret") + timestamp + nonce));
  }

  static std::string encipher(const std::string& password) {
    const std::string key = Settings::shared().string("passwordCipherKey");
    // The cipher-key setting is passed as both of the first two arguments, and the ciphertext is
    // sent Base64-encoded.
    return Base64::encode(DesCbc::encrypt(key, key, password));
  }

  // Decodes a reply, checking the envelope every path answers with.
  static Value envelope(const httplib::Result& res) {
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void; the early returns stand in for the abort.
    EXPECT_TRUE(res) << "no reply";
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    auto v = parseJSON(res->body);
    EXPECT_TRUE(v && v->is_object()) << res->body;
    if (!v || !v->is_object()) return nullptr;
    // Exactly four keys: success, code, message and data, so an extra key in any reply fails the
    // test.
    EXPECT_EQ(v->size(), 4u) << res->body;
    EXPECT_TRUE((*v)["success"].is_boolean()) << res->body;
    EXPECT_TRUE((*v)["code"].is_number_integer()) << res->body;
    EXPECT_TRUE((*v)["message"].is_string()) << res->body;
    EXPECT_TRUE(v->contains("data")) << res->body;
    return *v;
  }

  static void expectRefused(const Value& reply, const std::string& what) {
    EXPECT_EQ(reply["success"], false) << what << ": " << reply.dump();
    EXPECT_NE(reply["code"], 0) << what;
    EXPECT_FALSE(reply["message"].get<std::string>().empty()) << what;
  }

  Value tokenRequest(const std::string& timestamp, const std::string& nonce,
                     const std::string& signature, const std::string& appid = "iphone") {
    httplib::Params q{{"timestamp", timestamp}, {"nonce", nonce}, {"appid", appid}, {"signature", signature}};
    // The four parameters go in the query string; the empty header set selects httplib's Get
    // overload that takes params.
    return envelope(client->Get("/api/Token/Access_Token", q, httplib::Headers{}));
  }

  std::string freshToken() {
    // Nonces count up from 1000 within one test, so two tokens fetched in the same second never
    // repeat a timestamp and nonce pair, which the server refuses as a replay.
    const std::string ts = std::to_string(now()), nonce = std::to_string(1000 + nonceCounter++);
    Value reply = tokenRequest(ts, nonce, sign(ts, nonce));
    EXPECT_EQ(reply["success"], true) << reply.dump();
    return reply["data"]["access_token"].get<std::string>();
  }

  // The log-in as the app posts it: a multipart form with the token as header and field.
  Value login(const Login& l, const std::string& token) {
    httplib::MultipartFormDataItems form = {
        {"Mobile", l.mobile, "", ""},          {"UserName", l.userName, "", ""},
        {"Password", encipher(l.password), "", ""}, {"UserType", l.userType, "", ""},
        {"UserId", "", "", ""},                {"access_token", token, "", ""},
    };
    // The token travels both as an access_token header and as a form field, as the app sends it;
    // UserId stays empty.
    return envelope(client->Post("/api/Account/Login", {{"access_token", token}}, form));
  }

  std::string loggedInToken(const Login& l) {
    std::string token = freshToken();
    Value reply = login(l, token);
    EXPECT_EQ(reply["success"], true) << reply.dump();
    return token;
  }

  Value userGet(const std::string& path, const std::string& token, httplib::Params fields) {
    httplib::Headers headers;
    // An empty token means no header at all, which lets tests check the refusal when no token is
    // sent.
    if (!token.empty()) headers.emplace("access_token", token);
    return envelope(client->Get(path, fields, headers));
  }

  // One number from the server's database, read from outside (-1 where the query gives none).
  long long dbNumber(const std::string& sql) const {
    sqlite3* db = nullptr;
    long long out = -1;
    // Any failure to open, prepare or get a row leaves out at -1.
    if (sqlite3_open(server->dbPath().c_str(), &db) == SQLITE_OK) {
      // Waits up to 10000 ms while the server holds a lock instead of failing at once with
      // SQLITE_BUSY.
      sqlite3_busy_timeout(db, 10000);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        out = sqlite3_column_int64(st, 0);
      }
      sqlite3_finalize(st);
    }
    // Closing runs even when the open failed, since sqlite3_open can hand back a handle that must
    // still be closed.
    sqlite3_close(db);
    return out;
  }

  // A statement run on the server's database from outside.
  void dbExec(const std::string& sql) const {
    sqlite3* db = nullptr;
    // ASSERT works here because the method returns void; a failed open ends the calling test.
    ASSERT_EQ(sqlite3_open(server->dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  std::unique_ptr<DemoServer> server;
  std::unique_ptr<httplib::Client> client;
  // Per fixture instance, so it restarts at zero with each test's fresh server.
  int nonceCounter = 0;
};
