// The web API client against a loopback server: the failure table of every request form, the
// common fields and their precedence, the access_token field and header.
#include <gtest/gtest.h>

#include "app/NetworkFixture.h"
#include "foundation/Device.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "net/HTTPClient.h"

namespace {
// GET3 and POST3 take only a completion block, GET4 and POST4 also take a failure block, and Week
// is the week GET with a completion block only.
enum class Form { GET3, GET4, POST3, POST4, Week };
const char* name(Form f) {
  switch (f) {
    case Form::GET3: return "GET";
    case Form::GET4: return "GET+fail";
    case Form::POST3: return "POST";
    case Form::POST4: return "POST+fail";
    case Form::Week: return "GETWeek";
  }
  return "";
}

// failReply starts as "unset", so a null handed to the failure block can be told apart from no
// call at all. logLinesAtBlock records the log size when the completion ran, which shows whether a
// log line came before or after the block.
struct Calls {
  int complite = 0;
  Value reply;
  int fail = 0;
  Value failReply = "unset";
  std::string failText;
  std::size_t logLinesAtBlock = 0;
};

class KpNetworkTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    // An unsuccessful envelope sent with HTTP 200, used to show that it still reaches the
    // completion unchanged.
    server.get("/api/Ok", LoopbackServer::reply(200, "application/json", R"({"success":false,"code":3,"message":"m"})"));
    server.post("/api/Ok", LoopbackServer::reply(200, "application/json", R"({"success":false,"code":3,"message":"m"})"));
    // Status500 fails on status. Html carries a JSON body under a text/html type. Empty sends no
    // body. Each route is registered for both GET and POST.
    for (auto [path, status, type, body] :
         {std::tuple{"/api/Status500", 500, "application/json", R"({"success":1})"},
          std::tuple{"/api/Html", 200, "text/html", R"({"success":1})"},
          std::tuple{"/api/Empty", 200, "application/json", ""}}) {
      server.get(path, LoopbackServer::reply(status, type, body));
      server.post(path, LoopbackServer::reply(status, type, body));
    }
    startServer();
  }

  // Sends one request of the given form and waits until its outcome (a block or a log line) is in.
  std::shared_ptr<Calls> send(Form form, const std::string& path, const Value& fields = nullptr) {
    // The blocks capture the record by value, so they and the caller share a single Calls record.
    auto calls = std::make_shared<Calls>();
    auto complite = [calls](const Value& reply) {
      ++calls->complite;
      calls->reply = reply;
      calls->logLinesAtBlock = Log::shared().lines().size();
    };
    auto fail = [calls](const Value& reply, const std::string& text) {
      ++calls->fail;
      calls->failReply = reply;
      calls->failText = text;
    };
    std::size_t before = Log::shared().lines().size();
    switch (form) {
      case Form::GET3: KpNetwork::GETWithURL(path, fields, complite); break;
      case Form::GET4: KpNetwork::GETWithURL(path, fields, complite, fail); break;
      case Form::POST3: KpNetwork::POSTWithURL(path, fields, complite); break;
      case Form::POST4: KpNetwork::POSTWithURL(path, fields, complite, fail); break;
      case Form::Week: KpNetwork::GETWeekWithURL(path, complite); break;
    }
    // Some forms log without calling any block, so a new log line also ends the wait. runUntilIdle
    // then drains the main queue so that a line written after a block is in too.
    runUntil([&] { return calls->complite + calls->fail > 0 || Log::shared().lines().size() > before; });
    NSRunLoop::main().runUntilIdle();
    return calls;
  }
};

TEST_F(KpNetworkTest, FailureTableOfEveryRequestForm) {
  const Form forms[] = {Form::GET3, Form::GET4, Form::POST3, Form::POST4, Form::Week};
  // "refused" is not a path; it switches the fixture to a closed port so that the connection is
  // refused.
  const char* failingPaths[] = {"/Status500", "/Html", "refused"};
  for (Form form : forms) {
    for (const char* path : failingPaths) {
      SCOPED_TRACE(std::string(name(form)) + " " + path);
      Log::shared().clear();
      if (std::string(path) == "refused") pointAtClosedPort();
      auto calls = send(form, path);
      // Sets api.host back to the loopback server so the next case starts from it.
      Settings::shared().set("api.host", server.host());
      switch (form) {
        // GET3 calls no block and logs "请求失败 " with a trailing space.
        case Form::GET3:
          EXPECT_EQ(calls->complite + calls->fail, 0);
          EXPECT_EQ(Log::shared().lines(), std::vector<std::string>{"请求失败 "});
          break;
        case Form::GET4:
          EXPECT_EQ(calls->complite, 0);
          EXPECT_EQ(calls->fail, 1);
          EXPECT_TRUE(calls->failReply.is_null());
          EXPECT_FALSE(calls->failText.empty());
          EXPECT_EQ(Log::shared().lines(), std::vector<std::string>{"请求失败 "});
          break;
        // POST3 logs a line starting "post请求失败 " followed by further text.
        case Form::POST3:
          EXPECT_EQ(calls->complite + calls->fail, 0);
          ASSERT_EQ(Log::shared().lines().size(), 1u);
          EXPECT_EQ(Log::shared().lines()[0].rfind("post请求失败 ", 0), 0u);
          EXPECT_GT(Log::shared().lines()[0].size(), std::string("post请求失败 ").size());
          break;
        case Form::POST4:
          EXPECT_EQ(calls->complite, 0);
          EXPECT_EQ(calls->fail, 1);
          EXPECT_TRUE(calls->failReply.is_null());
          EXPECT_FALSE(calls->failText.empty());
          // POST4 calls only its failure block and logs nothing.
          EXPECT_TRUE(Log::shared().lines().empty());
          break;
        // Week calls its completion with null and only then logs "请求失败", which has no trailing
        // space.
        case Form::Week:
          EXPECT_EQ(calls->complite, 1);
          EXPECT_TRUE(calls->reply.is_null());
          EXPECT_EQ(calls->logLinesAtBlock, 0u);  // the line comes after the block
          EXPECT_EQ(Log::shared().lines(), std::vector<std::string>{"请求失败"});
          break;
      }
    }
  }
}

// An empty body reaches the completion as null, and a success:false envelope reaches it as well;
// neither counts as a failure or writes a log line.
TEST_F(KpNetworkTest, EmptyBodyAndUnsuccessfulEnvelopeReachTheCompletionOfEveryForm) {
  for (Form form : {Form::GET3, Form::GET4, Form::POST3, Form::POST4, Form::Week}) {
    SCOPED_TRACE(name(form));
    Log::shared().clear();
    auto empty = send(form, "/Empty");
    EXPECT_EQ(empty->complite, 1);
    EXPECT_TRUE(empty->reply.is_null());
    auto refused = send(form, "/Ok");
    EXPECT_EQ(refused->complite, 1);
    EXPECT_EQ(refused->reply["code"], 3);  // handed on unchanged
    EXPECT_EQ(empty->fail + refused->fail, 0);
    EXPECT_TRUE(Log::shared().lines().empty());
  }
}

TEST_F(KpNetworkTest, BlocksThatAreNotGivenAreSkipped) {
  // Each failure writes its log line in the same main-queue block that would call the missing one.
  KpNetwork::GETWithURL("/Html", nullptr, nullptr, nullptr);
  KpNetwork::GETWeekWithURL("/Html", nullptr);
  runUntil([] { return Log::shared().lines().size() == 2; });
  EXPECT_TRUE(logHas("请求失败 "));
  EXPECT_TRUE(logHas("请求失败"));
}

// With no record and no token stored, UserId is sent empty but present, and access_token is absent
// from both the fields and the headers.
TEST_F(KpNetworkTest, CommonFieldsWithoutAUserRecordOrToken) {
  for (Form form : {Form::GET4, Form::POST4}) {
    SCOPED_TRACE(name(form));
    send(form, "/Ok");
    auto seen = server.last();
    auto field = [&](const std::string& k) {
      // GET fields are read from the query and POST fields from the form parts, where "<absent>"
      // marks a missing part.
      return form == Form::GET4 ? seen.param(k) : seen.parts.count(k) ? seen.parts.at(k) : "<absent>";
    };
    EXPECT_EQ(field("UserId"), "");
    EXPECT_EQ(form == Form::GET4 ? seen.params.count("UserId") : seen.parts.count("UserId"), 1u);
    EXPECT_EQ(form == Form::GET4 ? seen.params.count("access_token") : seen.parts.count("access_token"), 0u);
    EXPECT_FALSE(seen.hasHeader("access_token"));
    EXPECT_EQ(field("sn"), Device::identifierForVendor());
    // 36 is the length of a UUID written in its hyphenated form.
    EXPECT_EQ(field("sn").size(), 36u);
    EXPECT_EQ(field("version"), "12");
    EXPECT_EQ(field("St"), "PS");
    EXPECT_EQ(field("VersionCode"), "2");
    EXPECT_EQ(field("platform"), "iphone");
    EXPECT_EQ(field("platformVersion"), "9.3.2");
  }
}

TEST_F(KpNetworkTest, StoredUserAndTokenTravelAsFieldsAndHeaderOnEveryForm) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setObject(Value{{"UserId", 1001}, {"UserName", "xiaoming"}}, "KpuserInfo");
  defaults.setObject("tok-1", "token");
  for (Form form : {Form::GET3, Form::GET4, Form::POST3, Form::POST4, Form::Week}) {
    SCOPED_TRACE(name(form));
    send(form, "/Ok");
    auto seen = server.last();
    bool post = form == Form::POST3 || form == Form::POST4;
    // GET and Week carry UserId and access_token in the query, POST carries them in the parts, and
    // every form sends the token as a header.
    EXPECT_EQ(post ? seen.parts["UserId"] : seen.param("UserId"), "1001");
    EXPECT_EQ(post ? seen.parts["access_token"] : seen.param("access_token"), "tok-1");
    EXPECT_EQ(seen.header("access_token"), "tok-1");
  }
  // Read afresh for every request: a token removed in between is gone from the next one.
  defaults.removeObjectForKey("token");
  send(Form::GET3, "/Ok");
  EXPECT_FALSE(server.last().hasHeader("access_token"));
  EXPECT_EQ(server.last().params.count("access_token"), 0u);
}

// The caller's version "99" replaces the common "12" and is sent only once. Numbers travel as
// their text, and a null field is sent as an empty value that is still present.
TEST_F(KpNetworkTest, CallerFieldsOverrideCommonOnesAndKeepNumbersAndChinese) {
  Value fields = {{"version", "99"}, {"Count", 3}, {"Score", 9.5}, {"Name", "小明 & 小红"}, {"Nothing", nullptr}};
  send(Form::GET3, "/Ok", fields);
  auto get = server.last();
  EXPECT_EQ(get.param("version"), "99");
  EXPECT_EQ(get.params.count("version"), 1u);
  EXPECT_EQ(get.param("Count"), "3");
  EXPECT_EQ(get.param("Score"), "9.5");
  EXPECT_EQ(get.param("Name"), "小明 & 小红");
  EXPECT_EQ(get.param("Nothing"), "");

  send(Form::POST3, "/Ok", fields);
  auto post = server.last();
  EXPECT_EQ(post.parts["version"], "99");
  EXPECT_EQ(post.parts["Count"], "3");
  EXPECT_EQ(post.parts["Name"], "小明 & 小红");
  EXPECT_EQ(post.parts.count("Nothing"), 1u);
  EXPECT_EQ(post.parts["Nothing"], "");
}

TEST_F(KpNetworkTest, EditionCodeFollowsTheBundleIdentifier) {
  // "com.kp.english.primary.other" maps to MS, so the edition code does not follow a plain prefix
  // test on the identifier.
  const std::pair<const char*, const char*> cases[] = {
      {"com.kp.english.primary", "PS"}, {"com.kp.english.primary.hd", "PS"}, {"com.kp.english.middle", "MS"},
      {"com.kp.english.primary.other", "MS"}};
  for (auto [identifier, code] : cases) {
    NSBundle::mainBundle().setBundleIdentifier(identifier);
    EXPECT_EQ(KpNetwork::getDictionaryWithDictionary(nullptr)["St"], code) << identifier;
  }
}

TEST_F(KpNetworkTest, URLIsBaseAndPathAndTheTokenHeaderStaysWithTheAPIHost) {
  EXPECT_EQ(KpNetwork::getURLWithURL("/App/Init"), "http://" + server.host() + "/api/App/Init");
  // With api.scheme cleared, the base URL falls back to http.
  Settings::shared().set("api.scheme", nullptr);
  EXPECT_EQ(KpNetwork::baseURL(), "http://" + server.host() + "/api");  // http by default

  NSUserDefaults::standardUserDefaults().setObject("tok-2", "token");
  LoopbackServer other;
  other.get("/x", LoopbackServer::reply(200, "application/json", "{}"));
  other.start();
  // Even with a token stored, a request to a host other than the API host must carry no
  // access_token header.
  KpNetwork::installAccessTokenHeader();
  bool done = false;
  HTTPClient::client()->GET(other.url("/x"), nullptr, [&](const HTTPResponse&, const Value&) { done = true; },
                            [&](const HTTPError&) { done = true; });
  runUntil([&] { return done; });
  EXPECT_FALSE(other.last().hasHeader("access_token"));
}

TEST_F(KpNetworkTest, GetTestLogsTheReplyOrTheFailure) {
  KpNetwork::getTest(server.url("/api/Ok"));
  runUntil([] { return !Log::shared().lines().empty(); });
  // The logged line is the reply serialised again with its keys in sorted order, not the raw body
  // the server sent.
  EXPECT_EQ(Log::shared().lines()[0], R"({"code":3,"message":"m","success":false})");
  // The query is empty because getTest adds no common fields to the URL.
  EXPECT_TRUE(server.last().params.empty());  // the URL goes out as given
  Log::shared().clear();
  KpNetwork::getTest(server.url("/api/Html"));
  runUntil([] { return !Log::shared().lines().empty(); });
  EXPECT_EQ(Log::shared().lines(), std::vector<std::string>{"请求失败"});
}
}  // namespace
