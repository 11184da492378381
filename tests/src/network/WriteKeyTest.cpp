// Writes against a loopback server and a proxy that loses replies: which requests carry an
// Idempotency-Key, when a write is sent again and with which key, and when its blocks run.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "app/NetworkFixture.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "network/KpWriteSender.h"
#include "network/Kp_SeversRequset.h"
#include "support/DroppingProxy.h"

namespace {
const char* const kWriteOk = R"({"success":true,"code":0,"message":"ok","data":{"UserId":7}})";

struct WriteOutcome {
  int replies = 0;
  int failures = 0;
  bool done() const { return replies + failures > 0; }
};

class WriteKeyTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    // Each path answers with a status from its queue (200 once the queue is empty).
    for (const char* path : {"/api/Teacher/CreateClass", "/api/Account/Login", "/api/Account/Register",
                             "/api/Teacher/ClassList", "/api/Sign/doSign", "/api/Student/ClassInfo"}) {
      auto handler = [this](const httplib::Request&, httplib::Response& res) {
        int status = 200;
        {
          std::lock_guard<std::mutex> lock(statusMutex);
          if (!statuses.empty()) {
            status = statuses.front();
            statuses.erase(statuses.begin());
          }
        }
        res.status = status;
        res.set_content(kWriteOk, "application/json");
      };
      server.get(path, handler);
      server.post(path, handler);
    }
    server.get("/api/Token/Access_Token",
               LoopbackServer::reply(200, "application/json",
                                     R"({"code":0,"data":{"access_token":"t1","expires_in":7200}})"));
    startServer();
    NSUserDefaults::standardUserDefaults().setObject(Value{{"UserId", 1001}}, "KpuserInfo");
  }
  void TearDown() override {
    proxy.reset();
    NetworkFixture::TearDown();
  }
  void throughProxy() {
    proxy = std::make_unique<DroppingProxy>(server.port());
    proxy->pointAppAtIt();
  }
  void answerWith(std::vector<int> s) {
    std::lock_guard<std::mutex> lock(statusMutex);
    statuses = std::move(s);
  }
  // Sends a POST and waits for its outcome (after every resend: up to 3.5 s and the exchanges).
  WriteOutcome post(const std::string& path, const Value& fields) {
    auto outcome = std::make_shared<WriteOutcome>();
    KpNetwork::POSTWithURL(
        path, fields, [outcome](const Value&) { ++outcome->replies; },
        [outcome](const Value&, const std::string&) { ++outcome->failures; });
    runUntil([&] { return outcome->done(); }, 20);
    // Nothing further arrives for this write.
    NSRunLoop::main().runUntil([] { return false; }, 0.3);
    return *outcome;
  }
  std::vector<std::string> keysSeen(const std::string& path) const {
    std::vector<std::string> keys;
    for (const auto& seen : server.seen())
      if (seen.path == path) keys.push_back(seen.header(KpWriteSender::kHeader));
    return keys;
  }

  std::mutex statusMutex;
  std::vector<int> statuses;
  std::unique_ptr<DroppingProxy> proxy;
};

TEST_F(WriteKeyTest, WritesCarryAFreshKeyAndReadsNone) {
  const std::regex shape("[0-9a-f]{32}");
  struct Case {
    const char* method;
    const char* path;
    bool write;
  };
  const Case cases[] = {
      {"POST", "/Teacher/CreateClass", true}, {"GET", "/Sign/doSign", true},     {"POST", "/Account/Login", false},
      {"GET", "/Teacher/ClassList", false},   {"GET", "/Student/ClassInfo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    EXPECT_EQ(KpWriteSender::isWrite(c.method, c.path), c.write);
    bool done = false;
    auto finish = [&](const Value&) { done = true; };
    for (int i = 0; i < 2; ++i) {
      done = false;
      if (std::string(c.method) == "GET")
        KpNetwork::GETWithURL(c.path, Value{{"n", "1"}}, finish);
      else
        KpNetwork::POSTWithURL(c.path, Value{{"n", "1"}}, finish);
      ASSERT_TRUE(runUntil([&] { return done; }));
    }
    const auto keys = keysSeen(std::string("/api") + c.path);
    ASSERT_EQ(keys.size(), 2u);
    if (c.write) {
      EXPECT_TRUE(std::regex_match(keys[0], shape)) << keys[0];
      EXPECT_TRUE(std::regex_match(keys[1], shape)) << keys[1];
      EXPECT_NE(keys[0], keys[1]);  // the same content sent again after a reply is a new write
    } else {
      EXPECT_EQ(keys, (std::vector<std::string>{"", ""}));
    }
  }
  // The full URL form of a path, with a query, names the same write.
  EXPECT_TRUE(KpWriteSender::isWrite("POST", "http://127.0.0.1:1/api/Teacher/CreateClass?x=1"));
  EXPECT_FALSE(KpWriteSender::isWrite("GET", "/Teacher/CreateClass"));
}

// What the server answers decides whether the same request goes again: only no reply and a 503 or
// a gateway's 502 or 504 do, at most three more times, and a screen sees the last outcome alone.
TEST_F(WriteKeyTest, OnlyNoReplyOrA502To504IsSentAgainWithTheSameKey) {
  struct Case {
    const char* name;
    std::vector<int> statuses;
    std::size_t sent;
    int replies;
  };
  const Case cases[] = {
      {"503 then a reply", {503, 503}, 3, 1},
      {"503 four times", {503, 503, 503, 503}, 4, 0},
      {"502 then a reply", {502}, 2, 1},
      {"504 then 502 then a reply", {504, 502}, 3, 1},
      {"504 four times", {504, 504, 504, 504}, 4, 0},
      {"500 is a reply", {500}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith(c.statuses);
    const auto before = keysSeen("/api/Teacher/CreateClass").size();
    const auto outcome = post("/Teacher/CreateClass", Value{{"Name", c.name}});
    EXPECT_EQ(outcome.replies, c.replies);
    EXPECT_EQ(outcome.failures, 1 - c.replies);
    auto keys = keysSeen("/api/Teacher/CreateClass");
    keys.erase(keys.begin(), keys.begin() + static_cast<long>(before));
    ASSERT_EQ(keys.size(), c.sent);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), keys[0]), static_cast<long>(c.sent));
  }
}

// A reply lost after the server acted: the write goes again with its key and the screen sees the
// reply of the resend; a write that never got a reply lends its key to the same write sent again
// (same user, path and fields, within ten minutes), and only to that.
TEST_F(WriteKeyTest, AWriteWithoutAReplyLendsItsKeyToTheSameWriteSentAgain) {
  throughProxy();
  const std::string path = "/Teacher/CreateClass";
  const Value fields{{"Name", "一班"}};
  proxy->dropOnce(path);
  EXPECT_EQ(post(path, fields).replies, 1);
  auto keys = proxy->headerSent(path, KpWriteSender::kHeader);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], keys[1]);

  proxy->drop(path);
  EXPECT_EQ(post(path, fields).failures, 1);
  keys = proxy->headerSent(path, KpWriteSender::kHeader);
  ASSERT_EQ(keys.size(), 6u);
  const std::string lost = keys[2];
  EXPECT_NE(lost, keys[0]);
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(keys[i], lost);

  proxy->forward(path);
  struct Case {
    const char* name;
    std::function<void()> before;
    Value fields;
    bool reused;
  };
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const Case cases[] = {
      {"other fields", [] {}, Value{{"Name", "二班"}}, false},
      {"another user", [&] { defaults.setObject(Value{{"UserId", 1002}}, "KpuserInfo"); }, fields, false},
      {"the same write", [&] { defaults.setObject(Value{{"UserId", 1001}}, "KpuserInfo"); }, fields, true},
      // The resend that got its reply forgot the key.
      {"after a reply", [] {}, fields, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    EXPECT_EQ(post(path, c.fields).replies, 1);
    EXPECT_EQ(proxy->headerSent(path, KpWriteSender::kHeader).back() == lost, c.reused);
  }

  // Kept for ten minutes, not longer.
  proxy->drop(path);
  post(path, fields);
  const std::string lostAgain = proxy->headerSent(path, KpWriteSender::kHeader).back();
  proxy->forward(path);
  advance(10 * 60 + 1);
  post(path, fields);
  EXPECT_NE(proxy->headerSent(path, KpWriteSender::kHeader).back(), lostAgain);
}

// A gateway that gave up after the server acted answers 502 or 504: the write goes again with its
// key (the server answers it as the first time), and the screen sees the reply, not a failure.
TEST_F(WriteKeyTest, AGatewaysRefusalAfterTheServerActedIsSentAgainWithItsKey) {
  throughProxy();
  const std::string path = "/Teacher/CreateClass";
  for (const int status : {502, 504}) {
    SCOPED_TRACE(status);
    const auto before = proxy->answered(path);
    proxy->gateway(path, status, 2);
    const auto outcome = post(path, Value{{"Name", "班" + std::to_string(status)}});
    EXPECT_EQ(outcome.replies, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(proxy->answered(path) - before, 3u);  // the server acted each time: two replies lost
    auto keys = proxy->headerSent(path, KpWriteSender::kHeader);
    keys.erase(keys.begin(), keys.begin() + static_cast<long>(before));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[0], keys[2]);
  }
}

// What a screen is told of a request that got no usable reply is in the app's language, never the
// client's own English ("Empty reply from server"), which stays in the log.
TEST_F(WriteKeyTest, AFailureIsDescribedInTheAppsLanguage) {
  throughProxy();
  auto failure = [&](const std::string& path) {
    std::string said;
    bool done = false;
    KpNetwork::GETWithURL(
        path, Value::object(), [&](const Value&) { done = true; },
        [&](const Value&, const std::string& error) {
          said = error;
          done = true;
        });
    runUntil([&] { return done; }, 20);
    return said;
  };
  proxy->drop("/Teacher/ClassList");
  EXPECT_EQ(failure("/Teacher/ClassList"), "网络连接失败，请检查网络后重试");
  proxy->forward("/Teacher/ClassList");
  answerWith({500});
  EXPECT_EQ(failure("/Teacher/ClassList"), "服务器繁忙，请稍候重试");
  pointAtClosedPort();
  EXPECT_EQ(failure("/Teacher/ClassList"), "网络连接失败，请检查网络后重试");
}

// The registration goes through a client of its own; it is keyed all the same, the log-in is not.
TEST_F(WriteKeyTest, RegistrationIsKeyedAndTheLogInIsNot) {
  bool done = false;
  auto request = Kp_SeversRequset::create();
  auto finish = [&](const Value&) { done = true; };
  auto failed = [&](const std::optional<HTTPError>&) { done = true; };
  answerWith({503});
  request->RequsetWithRegister("u", "13800000009", "pw", "110000", "", finish, failed);
  ASSERT_TRUE(runUntil([&] { return done; }, 20));
  done = false;
  request->RequestWithLogin("", "u", "13800000009", "pw", finish, failed);
  ASSERT_TRUE(runUntil([&] { return done; }, 20));
  const auto registered = keysSeen("/api/Account/Register");
  ASSERT_EQ(registered.size(), 2u);
  EXPECT_EQ(registered[0].size(), 32u);
  EXPECT_EQ(registered[0], registered[1]);
  EXPECT_EQ(keysSeen("/api/Account/Login"), std::vector<std::string>{""});
}
}  // namespace
