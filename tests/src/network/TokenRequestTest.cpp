// The signed token request and the other requests of Kp_SeversRequset: against a loopback server
// where the reply must be exact, against the demo server for what the real web API accepts.
#include <gtest/gtest.h>

#include <mutex>

#include "app/NetworkFixture.h"
#include "classify/KpUtil.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/LogText.h"
#include "foundation/Clock.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/NSRunLoop.h"
#include "network/KpAccessToken.h"
#include "network/KpNetwork.h"
#include "network/Kp_CountTool.h"
#include "network/Kp_SeversRequset.h"
#include "support/DemoServer.h"
#include "support/DroppingProxy.h"

namespace {
// What one request's blocks did. Either block sets done so runUntil can stop, and the two counters
// let a test check that exactly one block ran, and only once.
struct Outcome {
  bool done = false;
  int successes = 0;
  int failures = 0;
  Value reply;
  std::optional<HTTPError> error;
};

// Loopback routes for the token, region, log-in and register paths. The token route's reply comes
// from status, type and body, which tests change through tokenReply, after first spending any
// pending nonceRefusals. The handlers run on the server's thread, so they and the tests touch
// these fields only under mutex.
class TokenRequestTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    // Each request bumps tokenRequests before anything else, so refused requests count too. With
    // nonceRefusals at 3, the first three get the refusal and the fourth gets body.
    server.get("/api/Token/Access_Token", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      ++tokenRequests;
      if (nonceRefusals > 0) {
        --nonceRefusals;
        // The refusal is a 200 with success false, so the client sees a reply that refuses, not a
        // failed transfer.
        res.set_content(R"({"success":false,"code":1,"message":"请求已被使用，请重试","data":null})",
                        "application/json");
        return;
      }
      res.status = status;
      res.set_content(body, type.c_str());
    });
    server.get("/api/Region/List", LoopbackServer::reply(200, "application/json", R"({"code":0,"data":[]})"));
    // The body is read under the lock because tests swap postBody while the server runs.
    server.post("/api/Account/Login", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      res.set_content(postBody, "application/json");
    });
    server.post("/api/Account/Register", LoopbackServer::reply(200, "application/json", R"({"code":0,"data":{}})"));
    // Every route is added before the server starts, so the first request already finds its
    // handler.
    startServer();
  }
  // Sets what the following token requests get, under the lock the handler reads it with.
  void tokenReply(int s, std::string t, std::string b) {
    std::lock_guard<std::mutex> lock(mutex);
    status = s, type = std::move(t), body = std::move(b);
  }
  // Blocks capture this by value, so it lives as long as the latest block that may still run.
  std::shared_ptr<Outcome> outcome() { return std::make_shared<Outcome>(); }
  static Kp_SeversRequset::SuccessBlock onSuccess(const std::shared_ptr<Outcome>& o) {
    return [o](const Value& reply) {
      ++o->successes;
      o->reply = reply;
      o->done = true;
    };
  }
  static Kp_SeversRequset::FailBlock onFail(const std::shared_ptr<Outcome>& o) {
    return [o](const std::optional<HTTPError>& error) {
      ++o->failures;
      o->error = error;
      o->done = true;
    };
  }
  // Each call uses a fresh Kp_SeversRequset and runs the loop until one block ran. If runUntil
  // gives up, the returned counts stay zero and the test's expectations fail.
  std::shared_ptr<Outcome> requestToken() {
    auto o = outcome();
    Kp_SeversRequset::create()->requesetWithAccess_tokenAndsuccess(onSuccess(o), onFail(o));
    runUntil([o] { return o->done; });
    return o;
  }
  // stringForKey cannot tell a removed key from a stored empty one; hasStored checks for a null
  // object instead.
  static std::string stored(const std::string& key) { return NSUserDefaults::standardUserDefaults().stringForKey(key); }
  static bool hasStored(const std::string& key) {
    return !NSUserDefaults::standardUserDefaults().objectForKey(key).is_null();
  }

  std::mutex mutex;
  int tokenRequests = 0;
  // Counts down in the token handler: while above zero, each request gets the already-used
  // refusal.
  int nonceRefusals = 0;  // the next ones refused as a nonce already used
  int status = 200;
  std::string type = "application/json";
  std::string body = R"({"success":true,"code":0,"data":{"access_token":"T0K3N"}})";
  // UserId 7 and RegionCode 110108 are what the log-in test later expects stored as userId and
  // regionCode.
  std::string postBody = R"({"success":true,"code":0,"data":{"UserId":7,"RegionCode":"110108"}})";
};

TEST_F(TokenRequestTest, TheRequestIsSignedAndCarriesNoCommonFields) {
  // A stored user is set on purpose: the token request must still carry only its four own fields,
  // with no user id added.
  NSUserDefaults::standardUserDefaults().setObject(Value{{"UserId", 1001}}, "KpuserInfo");
  requestToken();
  auto seen = server.last();
  std::set<std::string> names;
  for (const auto& [k, v] : seen.params) names.insert(k);
  // Set equality, so any extra field fails the test, not only a missing one.
  EXPECT_EQ(names, (std::set<std::string>{"timestamp", "nonce", "appid", "signature"}));
  EXPECT_EQ(seen.param("appid"), "iphone");
  EXPECT_EQ(seen.header("Accept"), "application/json");
  EXPECT_FALSE(seen.hasHeader("access_token"));  // nothing stored yet

  const std::string nonce = seen.param("nonce");
  // Four digits and at least 1000 put the nonce in 1000..9999.
  ASSERT_EQ(nonce.size(), 4u);
  EXPECT_GE(std::stoi(nonce), 1000);
  const std::string ts = seen.param("timestamp");
  ASSERT_FALSE(ts.empty());
  // Digits only: no decimal point, sign or exponent.
  EXPECT_EQ(ts.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_NEAR(std::stod(ts), RealClock().now(), 3600);  // wall-clock seconds, not the test's clock
  const std::string secret = Settings::shared().string("tokenSecret");
  // MD5 of secret, timestamp and nonce joined as text in that order, in lowercase hex. For
  // timestamp 1700000000 and nonce 1234, the input is the secret followed by 17000000001234.
  EXPECT_EQ(seen.param("signature"), Hex::lower(Digest::md5(secret + ts + nonce)));

  // Same second, another nonce: another signature.
  EXPECT_NE(Kp_SeversRequset::accessTokenFields(1700000000, 1234)["signature"],
            Kp_SeversRequset::accessTokenFields(1700000000, 1235)["signature"]);
  // Past 2038 the timestamp stays whole.
  EXPECT_EQ(Kp_SeversRequset::accessTokenFields(4102444800LL, 1000)["timestamp"], "4102444800");
}

// Each case starts from a stored "old" token, so it shows whether that token is kept, replaced or
// removed.
TEST_F(TokenRequestTest, ReplyHandlingStoresOrRemovesTheTokenAndToastsErrors) {
  struct Case {
    const char* name;
    int status;
    const char* type;
    const char* body;
    bool succeeds;
    const char* token;  // nullptr: no token stored afterwards
    std::vector<std::string> toasts;
  };
  // 100 kB nested 50,000 deep: refused before anything walks it, so a failed request.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  // Only a transfer failure (too deep, or status 500) runs the fail block and keeps the old token.
  // Any 200 runs the success block, whatever its content type. A refusal or a non-JSON body
  // removes the token, and only the refusal toasts its message.
  const Case cases[] = {
      {"nested too deep", 200, "application/json", deep.c_str(), false, "old", {"服务器繁忙，请稍候重试"}},
      {"token", 200, "application/json", R"({"success":true,"code":0,"data":{"access_token":"T0K3N"}})", true, "T0K3N", {}},
      {"refused", 200, "application/json", R"({"success":false,"code":1,"message":"签名错误","data":null})", true,
       nullptr, {"签名错误"}},
      {"any type", 200, "text/html", R"({"code":0,"data":{"access_token":"HTML"}})", true, "HTML", {}},
      {"not json", 200, "text/html", "<html>busy</html>", true, nullptr, {}},
      {"server error", 500, "application/json", R"({"code":0,"data":{"access_token":"NO"}})", false, "old",
       {"服务器繁忙，请稍候重试"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Toasts and the stored token are reset per case, so shownErrors holds this case's toasts
    // alone.
    KpToast::clear();
    NSUserDefaults::standardUserDefaults().setObject("old", "token");
    tokenReply(c.status, c.type, c.body);
    auto o = requestToken();
    EXPECT_EQ(o->successes, c.succeeds ? 1 : 0);
    EXPECT_EQ(o->failures, c.succeeds ? 0 : 1);
    if (c.token)
      EXPECT_EQ(stored("token"), c.token);
    else
      EXPECT_FALSE(hasStored("token"));
    EXPECT_EQ(KpToast::shownErrors(), c.toasts);
  }
  // No log line may hold a token value, so logged responses are redacted. The quotes match HTML
  // only as a JSON string value.
  for (const auto& line : Log::shared().lines()) {
    EXPECT_EQ(line.find("T0K3N"), std::string::npos) << line;
    EXPECT_EQ(line.find("\"HTML\""), std::string::npos) << line;
  }
  // Both the response line and the error line are written with this prefix.
  EXPECT_TRUE(logHasPrefix("Kp_SeversRequset::GETRequsetWithURL - response: "));
  EXPECT_TRUE(logHasPrefix("Kp_SeversRequset::GETRequsetWithURL - error: "));
}

// A nonce refused as already used is asked again with a fresh one, three times at most: the third
// retry still gets the token without a word; after that the refusal is what the caller gets.
TEST_F(TokenRequestTest, ARefusedNonceIsTriedAgainThreeTimes) {
  // Four refusals still mean four requests: the first plus three retries. The success block runs
  // in both cases; only with four does the refusal reach the caller as a toast and leave no token.
  struct Case {
    int refusals;
    int requests;
    const char* token;  // nullptr: none stored
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {3, 4, "T0K3N", {}},
      {4, 4, nullptr, {"请求已被使用，请重试"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusals);
    KpToast::clear();
    // No token before the run, so the four-refusal case can show that none was stored.
    NSUserDefaults::standardUserDefaults().removeObjectForKey("token");
    {
      // Counters are reset under the lock the server's handler uses.
      std::lock_guard<std::mutex> lock(mutex);
      tokenRequests = 0;
      nonceRefusals = c.refusals;
    }
    auto o = requestToken();
    EXPECT_EQ(o->successes, 1);
    {
      std::lock_guard<std::mutex> lock(mutex);
      EXPECT_EQ(tokenRequests, c.requests);
    }
    if (c.token)
      EXPECT_EQ(stored("token"), c.token);
    else
      EXPECT_FALSE(hasStored("token"));
    EXPECT_EQ(KpToast::shownErrors(), c.toasts);
  }
}

// About 50,000 twelve-byte entries make a reply of some 600 kB. It is still parsed and its token
// stored, while its log line is cut.
TEST_F(TokenRequestTest, AHugeReplyIsLoggedCut) {
  std::string big = R"({"code":0,"data":{"access_token":"T0K3N","list":[)";
  for (int i = 0; i < 50000; ++i) big += "\"字字字\",";
  big += "1]}}";
  tokenReply(200, "application/json", big);
  auto o = requestToken();
  EXPECT_EQ(o->successes, 1);
  EXPECT_EQ(stored("token"), "T0K3N");
  bool seen = false;
  for (const auto& line : Log::shared().lines()) {
    // Every line is bounded, not only the response line; the 64 bytes leave room for a prefix and
    // a cut marker.
    EXPECT_LE(line.size(), kLogTextLimit + 64);
    // rfind from position 0 is a starts-with test.
    if (line.rfind("Kp_SeversRequset::GETRequsetWithURL - response: ", 0) != 0) continue;
    seen = true;
    EXPECT_NE(line.find("[cut: "), std::string::npos);
    EXPECT_EQ(line.find("T0K3N"), std::string::npos);  // still redacted
  }
  EXPECT_TRUE(seen);
}

// A zone request without a region leaves RegionId out entirely rather than sending it empty.
TEST_F(TokenRequestTest, ReadyMadeRequestsSendTheirFields) {
  auto zone = outcome();
  auto request = Kp_SeversRequset::create();
  request->RequsetWithZone("1", std::nullopt, onSuccess(zone), onFail(zone));
  runUntil([zone] { return zone->done; });
  EXPECT_EQ(server.last().param("Type"), "1");
  EXPECT_EQ(server.last().params.count("RegionId"), 0u);
  // The same Outcome is reused, so done is cleared; successes keep adding up.
  zone->done = false;
  request->RequsetWithZone("2", "110000", onSuccess(zone), onFail(zone));
  runUntil([zone] { return zone->done; });
  EXPECT_EQ(server.last().param("RegionId"), "110000");

  // No cached token: the token comes first, then the URL-encoded log-in with it in the header.
  auto login = outcome();
  // With no token cached, the token request goes first, so the second-to-last request seen is the
  // token path.
  Kp_SeversRequset::create()->RequestWithLogin("x", "xiaoming", "13800000001", "123456", onSuccess(login),
                                               onFail(login));
  runUntil([login] { return login->done; });
  auto seen = server.seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2].path, "/api/Token/Access_Token");
  const auto& post = seen.back();
  EXPECT_EQ(post.param("UserType"), "Student");
  // The password goes enciphered, never as typed.
  EXPECT_EQ(post.param("Password"), "WZMpV/itsLA=");
  EXPECT_EQ(post.param("Mobile"), "13800000001");
  EXPECT_EQ(post.header("access_token"), "T0K3N");
  EXPECT_EQ(login->successes, 1);
  // Stored from the log-in reply's data, taken from postBody.
  EXPECT_EQ(stored("userId"), "7");
  EXPECT_EQ(stored("regionCode"), "110108");

  auto reg = outcome();
  // An empty referrer is still sent, as a field with an empty value.
  Kp_SeversRequset::create()->RequsetWithRegister("n", "139", "pw", "110108", "", onSuccess(reg), onFail(reg));
  runUntil([reg] { return reg->done; });
  EXPECT_EQ(server.last().param("Referrer"), "");
  EXPECT_EQ(server.last().params.count("Referrer"), 1u);
  EXPECT_EQ(server.last().param("Password"), KpUtil::encryptPassWord("pw"));
}

// One request object sends a log-in with the token header, then a GET to another host. That GET
// must not inherit the header.
TEST_F(TokenRequestTest, PostTokenStaysWithItsRequest) {
  LoopbackServer other;
  other.get("/elsewhere", LoopbackServer::reply(200, "application/json", R"({"code":0})"));
  other.start();
  auto request = Kp_SeversRequset::create();
  auto login = outcome();
  request->RequestWithLogin("", "xiaoming", "13800000001", "123456", onSuccess(login), onFail(login));
  runUntil([login] { return login->done; });
  ASSERT_EQ(server.last().header("access_token"), "T0K3N");
  auto later = outcome();
  // nullptr fields: the GET carries no parameters.
  request->GETRequsetWithURL("http://" + other.host() + "/elsewhere", nullptr, onSuccess(later), onFail(later));
  runUntil([later] { return later->done; });
  ASSERT_EQ(other.count(), 1u);
  EXPECT_FALSE(other.last().hasHeader("access_token"));
}

// A refused POST runs the fail block with no HTTPError, toasts the server's message, and leaves
// regionCode alone since data is null.
TEST_F(TokenRequestTest, RefusedPostsToastTheMessageAndFailWithoutAnError) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    postBody = R"({"success":false,"code":2,"message":"手机号、用户名或密码错误","data":null})";
  }
  NSUserDefaults::standardUserDefaults().setObject("110000", "regionCode");
  auto o = outcome();
  Kp_SeversRequset::create()->RequestWithLogin("", "u", "m", "p", onSuccess(o), onFail(o));
  runUntil([o] { return o->done; });
  EXPECT_EQ(o->failures, 1);
  EXPECT_FALSE(o->error.has_value());
  EXPECT_EQ(KpToast::shownErrors(), std::vector<std::string>{"手机号、用户名或密码错误"});
  EXPECT_EQ(stored("regionCode"), "110000");  // a reply without data leaves it alone

  KpToast::clear();
  // Pointing the SMS service at closedLoopbackPort makes the verify request fail as a transfer,
  // with an HTTPError and a fixed toast instead of a server message.
  Settings::shared().set("sms.serviceHost", "127.0.0.1:" + std::to_string(closedLoopbackPort()));
  auto verify = outcome();
  Kp_SeversRequset::create()->RequsetWithVerify("", "13800000001", "1", "1234", onSuccess(verify), onFail(verify));
  runUntil([verify] { return verify->done; });
  EXPECT_EQ(verify->failures, 1);
  EXPECT_TRUE(verify->error.has_value());
  EXPECT_EQ(KpToast::shownErrors(), std::vector<std::string>{"短信验证失败"});
}

TEST_F(TokenRequestTest, CountToolHandsOutAStoredTokenUntilItExpires) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // A fresh tool per ask, so anything remembered between asks lives in the defaults, not in the
  // tool.
  auto ask = [&] {
    std::optional<std::string> got;
    bool done = false;
    auto tool = Kp_CountTool::create();
    tool->getAccess_tokenfinishBlock([&](const std::optional<std::string>& t) {
      got = t;
      done = true;
    });
    runUntil([&] { return done; });
    return got;
  };
  // Nothing stored: fetched, and kept with a future expiry in the tool's own format.
  EXPECT_EQ(ask(), "T0K3N");
  EXPECT_EQ(server.count(), 1u);
  // The expiry is stored as text in the tool's own format. compareTime returning false on it means
  // the token has not expired yet.
  auto expiry = Kp_CountTool::fmtDateFromString(stored("expires_in"));
  ASSERT_TRUE(expiry.has_value());
  EXPECT_FALSE(Kp_CountTool::compareTime(*expiry));
  // Stored and not expired: handed out without a request.
  defaults.setObject("CACHED", "access_token");
  EXPECT_EQ(ask(), "CACHED");
  EXPECT_EQ(server.count(), 1u);
  // Expired, or unreadable: fetched again.
  for (const std::string& expires : {Kp_CountTool::fmtStringFromDate(RealClock().now() - 60), std::string("1.5e9")}) {
    defaults.setObject(expires, "expires_in");
    EXPECT_EQ(ask(), "T0K3N");
  }
  EXPECT_EQ(server.count(), 3u);
  // With the expiry removed a fetch is forced, and a 500 from the server leaves the caller with no
  // token.
  tokenReply(500, "application/json", "{}");
  defaults.removeObjectForKey("expires_in");
  EXPECT_EQ(ask(), std::nullopt);
}

// A demo server per test, with the app pointed at it. get and call wait on the run loop, and their
// fail blocks only set done, so a failure leaves the returned reply null.
class DemoServerTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    demo = std::make_unique<DemoServer>();
    demo->pointAppAtIt();
  }
  std::shared_ptr<Outcome> get(const std::string& url, const Value& fields) {
    auto o = std::make_shared<Outcome>();
    Kp_SeversRequset::create()->GETRequsetWithURL(
        url, fields,
        [o](const Value& r) {
          o->reply = r;
          o->done = true;
        },
        [o](const std::optional<HTTPError>&) { o->done = true; });
    runUntil([o] { return o->done; });
    return o;
  }
  Value call(bool post, const std::string& path, const Value& fields) {
    Value reply;
    bool done = false;
    auto complite = [&](const Value& r) {
      reply = r;
      done = true;
    };
    auto fail = [&](const Value&, const std::string&) { done = true; };
    if (post)
      KpNetwork::POSTWithURL(path, fields, complite, fail);
    else
      KpNetwork::GETWithURL(path, fields, complite, fail);
    runUntil([&] { return done; });
    return reply;
  }
  std::unique_ptr<DemoServer> demo;
};

TEST_F(DemoServerTest, TokenIsIssuedAndForgedOrReplayedRequestsAreRefused) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const std::string url = KpNetwork::baseURL() + "/Token/Access_Token";
  const auto now = static_cast<long long>(RealClock().now());
  // Signed with the real clock and nonce 4321, so the first request is accepted. The identical
  // second one is a replay.
  const Value fields = Kp_SeversRequset::accessTokenFields(now, 4321);
  EXPECT_EQ(intValue(get(url, fields)->reply["code"]), 0);
  EXPECT_FALSE(defaults.stringForKey("token").empty());
  auto replay = get(url, fields);
  EXPECT_NE(intValue(replay->reply["code"]), 0);
  // The refused replay also removes the token the first request stored.
  EXPECT_TRUE(defaults.objectForKey("token").is_null());

  Value forged = fields;
  forged["nonce"] = "4322";  // signed for 4321
  EXPECT_NE(intValue(get(url, forged)->reply["code"]), 0);
  // One toast for the replay, one for the forged nonce.
  EXPECT_EQ(KpToast::shownErrors().size(), 2u);
}

TEST_F(DemoServerTest, LogInWithTheEncipheredPasswordAndStayInOnesOwnScope) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // No blocks, so the test waits for the token to appear in the defaults instead.
  Kp_SeversRequset::create()->requesetWithAccess_tokenAndsuccess(nullptr, nullptr);
  runUntil([&] { return !defaults.stringForKey("token").empty(); });
  EXPECT_TRUE(KpToast::shownErrors().empty());

  auto login = [&](const std::string& password) {
    return call(true, "/Account/Login",
                Value{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"UserType", "Student-"},
                      {"Password", KpUtil::encryptPassWord(password)}});
  };
  Value wrong = login("654321");
  EXPECT_FALSE(boolValue(wrong["success"]));
  EXPECT_FALSE(stringValue(wrong["message"]).empty());

  Value ok = login("123456");
  ASSERT_TRUE(boolValue(ok["success"])) << ok.dump();
  EXPECT_EQ(stringValue(ok["data"]["UserId"]), "1001");
  // Storing the user makes the next request speak for UserId 1001. Naming 2001 instead is refused.
  defaults.setObject(ok["data"], "KpuserInfo");

  Value mine = call(false, "/User/GetPowerQuantity", nullptr);
  EXPECT_TRUE(boolValue(mine["success"])) << mine.dump();
  Value theirs = call(false, "/User/GetPowerQuantity", Value{{"UserId", "2001"}});
  EXPECT_FALSE(boolValue(theirs["success"]));
}

// A log-in pressed while the first start's token request is slow waits for that token instead of
// going without one; with no token stored and none on its way, it asks for one first.
TEST_F(DemoServerTest, ALogInWaitsForTheTokenOnItsWay) {
  // Requests go through a proxy that can hold a path's replies, letting the test keep the start's
  // token request on its way.
  DroppingProxy proxy(demo->port());
  proxy.pointAppAtIt();
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const Value fields{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"UserType", "Student"},
                     {"Password", KpUtil::encryptPassWord("123456")}};

  proxy.hold("/Token/Access_Token");
  KpAccessToken::request();  // as the app's start does
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/Token/Access_Token") == 1; }));
  Value reply;
  bool done = false;
  KpNetwork::POSTWithURL("/Account/Login", fields, [&](const Value& r) {
    reply = r;
    done = true;
  });
  // Half a second with a predicate that never holds, so a log-in that does not wait would have
  // time to be answered.
  NSRunLoop::main().runUntil([] { return false; }, 0.5);
  EXPECT_FALSE(done);
  EXPECT_EQ(proxy.answered("/Account/Login"), 0u);
  proxy.release("/Token/Access_Token");
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(boolValue(reply["success"])) << reply.dump();

  // Nothing stored, nothing on its way: the log-in asks for a token first.
  proxy.forward("/Token/Access_Token");
  defaults.removeObjectForKey("token");
  EXPECT_TRUE(boolValue(call(true, "/Account/Login", fields)["success"]));
  // Two: the released start request and the one this log-in asked for.
  EXPECT_EQ(proxy.answered("/Token/Access_Token"), 2u);
  // A token the server no longer knows: refused, a fresh one asked for, and the log-in sent again.
  defaults.setObject("0123456789abcdef0123456789abcdef", "token");
  EXPECT_TRUE(boolValue(call(true, "/Account/Login", fields)["success"]));
  EXPECT_EQ(proxy.answered("/Token/Access_Token"), 3u);
  EXPECT_TRUE(KpToast::shownErrors().empty());
}

// Two devices that sign the same nonce in the same second: the second is refused ("请求已被使用")
// and asks again with a fresh nonce, without a word to the user.
TEST_F(DemoServerTest, AReusedNonceIsAskedAgainWithAFreshOne) {
  DroppingProxy proxy(demo->port());
  proxy.pointAppAtIt();
  // Seeding then drawing yields the nonce the app will draw first. The other device spends it in
  // each second from one before now to three after.
  Kp_SeversRequset::seedNonces(4242);
  const unsigned nonce = Kp_SeversRequset::drawNonce();
  // The other device, in every second the app's request may be signed in.
  httplib::Client other("127.0.0.1", demo->port());
  const auto now = static_cast<long long>(RealClock().now());
  for (long long t = now - 1; t <= now + 3; ++t) {
    httplib::Params params;
    const Value fields = Kp_SeversRequset::accessTokenFields(t, nonce);
    for (const auto& [key, value] : fields.items()) params.emplace(key, stringValue(value));
    auto res = other.Get("/api/Token/Access_Token", params, httplib::Headers{});
    ASSERT_TRUE(res);
    ASSERT_NE(res->body.find("access_token"), std::string::npos) << res->body;
  }
  // Reseeded to the same value, so the app's first request reuses the spent nonce and is refused.
  // That makes two token requests answered.
  Kp_SeversRequset::seedNonces(4242);
  bool done = false;
  KpAccessToken::request([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().stringForKey("token").empty());
  EXPECT_EQ(proxy.answered("/Token/Access_Token"), 2u);
  EXPECT_TRUE(KpToast::shownErrors().empty());
}
}  // namespace

// A server that fails the token request (its disk is full, say) fails a log-in with a server's
// fault, which the user can wait out; the log-in is not sent without a token to be refused with
// "reopen the app", which would mend nothing.
TEST_F(TokenRequestTest, ALogInAfterTheServerFailedTheTokenRequestSaysTheServerFailed) {
  // The token route fails with 500 while the log-in route would refuse a missing token.
  tokenReply(500, "application/json", R"({"success":false,"code":500,"message":"服务器内部错误"})");
  {
    std::lock_guard<std::mutex> lock(mutex);
    postBody = R"({"success":false,"code":401,"message":"访问令牌无效，请重新打开应用"})";
  }
  struct Seen {
    int replies = 0;
    std::string failure;
    bool done = false;
  };
  auto seen = std::make_shared<Seen>();
  KpNetwork::POSTWithURL(
      "/Account/Login", Value{{"UserName", "xiaoming"}},
      [seen](const Value&) {
        ++seen->replies;
        seen->done = true;
      },
      [seen](const Value&, const std::string& text) {
        seen->failure = text;
        seen->done = true;
      });
  ASSERT_TRUE(runUntil([seen] { return seen->done; }));
  EXPECT_EQ(seen->replies, 0);
  EXPECT_EQ(seen->failure, "服务器繁忙，请稍候重试");
  // No log-in reached the server, since it is held back until a token exists.
  for (const auto& request : server.seen()) EXPECT_NE(request.path, "/api/Account/Login");

  // Once the server answers again, the next log-in goes with a fresh token.
  tokenReply(200, "application/json", R"({"success":true,"code":0,"data":{"access_token":"T0K3N"}})");
  *seen = Seen{};
  KpNetwork::POSTWithURL("/Account/Login", Value{{"UserName", "xiaoming"}}, [seen](const Value&) {
    ++seen->replies;
    seen->done = true;
  });
  ASSERT_TRUE(runUntil([seen] { return seen->done; }));
  EXPECT_EQ(seen->replies, 1);
  EXPECT_EQ(server.last().header("access_token"), "T0K3N");
}
