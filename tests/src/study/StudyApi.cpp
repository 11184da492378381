/*
 * Wraps an httplib client on the demo server's loopback port. logIn first gets an access token
 * using a signed timestamp and nonce, stores it in token, and then posts the log-in. get and post
 * send that token in the access_token header and parse the JSON body; raw fetches without it; sql
 * writes straight into the server's database file.
 */
#include "StudyApi.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/Settings.h"

namespace {

// No response and an unparseable body both give a null Value, so lookups by the caller see null.
Value decode(const httplib::Result& res) {
  if (!res) return nullptr;
  auto v = parseJSON(res->body);
  return v ? *v : Value(nullptr);
}

}  // namespace

StudyApi::StudyApi(DemoServer& server)
    : server_(server), client_(std::make_unique<httplib::Client>("127.0.0.1", server.port())) {}

bool StudyApi::logIn(const std::string& mobile, const std::string& userName, const std::string& userType) {
  const std::string ts = std::to_string(static_cast<long long>(std::time(nullptr)));
  // Nonces are single-use across all clients of the server.
  static int counter = 1000;
  // counter is static and shared by every StudyApi in the process, so successive log-ins send
  // different nonces within a cycle of 9000. The first call raises counter to 1001 and sends
  // "2001".
  const std::string nonce = std::to_string(1000 + (++counter % 9000));
  const std::string signature =
      Hex::lower(Digest::md5(Settings::shared().string("tokenSecret") + ts + nonce));
  Value t = decode(client_->Get("/api/Token/Access_Token",
                                httplib::Params{{"timestamp", ts}, {"nonce", nonce}, {"appid", "iphone"},
                                                {"signature", signature}},
                                httplib::Headers{}));
  token = stringValue(valueFor(valueFor(t, "data"), "access_token"));
  // With no token, the log-in post is never sent and false is returned.
  if (token.empty()) return false;
  const std::string key = Settings::shared().string("passwordCipherKey");
  Value reply = post("/api/Account/Login", {{"Mobile", mobile},
                                            {"UserName", userName},
                                            {"Password", Base64::encode(DesCbc::encrypt(key, key, "123456"))},
                                            {"UserType", userType}});
  return reply.is_object() && reply["success"] == true;
}

Value StudyApi::get(const std::string& path, const httplib::Params& fields) {
  return decode(client_->Get(path, fields, httplib::Headers{{"access_token", token}}));
}

Value StudyApi::post(const std::string& path, const httplib::Params& fields) {
  httplib::MultipartFormDataItems form;
  // Each field goes out as a multipart item with an empty filename and content type.
  for (const auto& [name, value] : fields) form.push_back({name, value, "", ""});
  return decode(client_->Post(path, httplib::Headers{{"access_token", token}}, form));
}

httplib::Result StudyApi::raw(const std::string& path) { return client_->Get(path); }

void StudyApi::sql(const std::string& statement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(server_.dbPath().c_str(), &db), SQLITE_OK);
  // Waits up to 5000 ms for a lock the running server may hold, rather than failing at once.
  sqlite3_busy_timeout(db, 5000);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << statement;
  sqlite3_free(error);
  sqlite3_close(db);
}

long long StudyApi::energy() {
  // The energy balance is the integer under "data".
  return intValue(valueFor(get("/api/User/GetPowerQuantity"), "data"));
}
