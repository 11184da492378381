// The asynchronous client against a real HTTP server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LoopbackServer.h"
#include "support/TestEnv.h"
#include "foundation/NSRunLoop.h"
#include "net/HTTPClient.h"

namespace {
// Collects what one request's callback reported. Either block sets done, which is what run waits
// on.
struct Outcome {
  bool done = false;
  bool succeeded = false;
  bool onMainThread = false;
  Value object;
  std::optional<HTTPResponse> response;
  std::optional<HTTPError> error;
};

class HTTPClientTest : public KpTest {
 protected:
  // Content types and bodies vary to exercise the JSON checks. /slow sleeps 500 ms for the timeout
  // case, /echo returns its q parameter as JSON, and /moved redirects to /html.
  void SetUp() override {
    KpTest::SetUp();
    server.get("/json", LoopbackServer::reply(200, "application/json", R"({"success":1,"data":{"n":7}})"));
    server.get("/textjson", LoopbackServer::reply(200, "text/json", "[1,2]"));
    server.get("/js", LoopbackServer::reply(200, "text/javascript; charset=utf-8", R"({"a":"中"})"));
    server.get("/status500", LoopbackServer::reply(500, "application/json", R"({"success":0})"));
    server.get("/html", LoopbackServer::reply(200, "text/html", R"({"success":1})"));
    server.get("/empty", LoopbackServer::reply(200, "application/json", ""));
    server.get("/blank", LoopbackServer::reply(200, "application/json", " "));
    server.get("/blanks", LoopbackServer::reply(200, "application/json", "  \n"));
    server.get("/broken", LoopbackServer::reply(200, "application/json", "{\"a\":"));
    server.get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      res.set_content("{}", "application/json");
    });
    server.get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Value{{"q", req.get_param_value("q")}}.dump(), "application/json");
    });
    server.post("/form", LoopbackServer::reply(200, "application/json", "{}"));
    server.get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server.url("/html"));
    });
    server.start();
  }

  // Sends one request and spins the main loop until either block has run, then returns a copy. The
  // Outcome is held in a shared_ptr captured by both blocks, so the callback writes to storage
  // that outlives this frame.
  Outcome run(const std::shared_ptr<HTTPClient>& client, const std::string& method, const std::string& url,
              const Value& fields = nullptr) {
    auto out = std::make_shared<Outcome>();
    auto success = [out](const HTTPResponse& r, const Value& v) {
      out->done = out->succeeded = true;
      out->onMainThread = NSRunLoop::main().isMainThread();
      out->object = v;
      out->response = r;
    };
    auto failure = [out](const HTTPError& e) {
      out->done = true;
      out->onMainThread = NSRunLoop::main().isMainThread();
      out->error = e;
    };
    // Any method other than GET is sent as POST.
    if (method == "GET")
      client->GET(url, fields, success, failure);
    else
      client->POST(url, fields, success, failure);
    runUntil([out] { return out->done; });
    return *out;
  }

  LoopbackServer server;
};

TEST_F(HTTPClientTest, JSONModeJudgesStatusTypeAndBody) {
  struct Case {
    const char* path;
    bool ok;
    Value object;
    HTTPError::Kind kind;
  };
  // In JSON mode a 2xx reply succeeds when its type is application/json, text/json or
  // text/javascript (a charset parameter is allowed) and its body parses. An empty or single-space
  // body gives null, but "  \n" fails to decode. A 500, an html type, or an unfollowed redirect
  // fails with the listed kind.
  const Case cases[] = {
      {"/json", true, Value::parse(R"({"success":1,"data":{"n":7}})"), {}},
      {"/textjson", true, Value::parse("[1,2]"), {}},
      {"/js", true, Value::parse(R"({"a":"中"})"), {}},
      {"/empty", true, nullptr, {}},
      {"/blank", true, nullptr, {}},
      {"/status500", false, nullptr, HTTPError::Kind::BadStatus},
      {"/html", false, nullptr, HTTPError::Kind::UnacceptableContentType},
      {"/blanks", false, nullptr, HTTPError::Kind::CannotDecode},
      {"/broken", false, nullptr, HTTPError::Kind::CannotDecode},
      {"/moved", false, nullptr, HTTPError::Kind::BadStatus},  // redirects are not followed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case uses a fresh client.
    auto out = run(HTTPClient::client(), "GET", server.url(c.path));
    EXPECT_TRUE(out.onMainThread);
    ASSERT_EQ(out.succeeded, c.ok);
    if (c.ok) {
      EXPECT_EQ(out.object, c.object);
    } else {
      EXPECT_EQ(out.error->kind, c.kind);
      EXPECT_FALSE(out.error->localizedDescription.empty());
      ASSERT_TRUE(out.error->response.has_value());  // the reply travels with the error
    }
  }
}

// In Raw mode the html reply succeeds with its body intact and a null object. A 500 still fails,
// and statusCode reads the code from the error.
TEST_F(HTTPClientTest, RawModeTakesAnyTypeButStillWantsA2xxStatus) {
  auto client = HTTPClient::client();
  client->responseMode = HTTPResponseSerializer::Mode::Raw;
  auto html = run(client, "GET", server.url("/html"));
  ASSERT_TRUE(html.succeeded);
  EXPECT_EQ(html.response->body, R"({"success":1})");
  EXPECT_TRUE(html.object.is_null());
  auto broken = run(client, "GET", server.url("/status500"));
  ASSERT_FALSE(broken.succeeded);
  EXPECT_EQ(broken.error->statusCode(), 500);
}

TEST_F(HTTPClientTest, TransportFailuresReachTheFailureBlock) {
  // closedLoopbackPort gives a port with nothing listening, so the connection fails before any
  // response exists.
  auto refused = run(HTTPClient::client(), "GET", "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x");
  ASSERT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.error->kind, HTTPError::Kind::Transport);
  EXPECT_FALSE(refused.error->response.has_value());

  auto client = HTTPClient::client();
  // A 0.1 s timeout against the 500 ms handler makes the timeout fire first.
  client->timeoutInterval = 0.1;
  auto slow = run(client, "GET", server.url("/slow"));
  ASSERT_FALSE(slow.succeeded);
  EXPECT_TRUE(slow.error->isTimeout());

  // A header value with a line break would smuggle in a header of its own: nothing is sent.
  auto smuggling = HTTPClient::client();
  smuggling->setValue("T0K3N\r\nX-Injected: 1", "access_token");
  // The request count is taken beforehand, so an unchanged count proves the server received
  // nothing.
  const auto before = server.count();
  auto refusedHeader = run(smuggling, "GET", server.url("/json"));
  ASSERT_FALSE(refusedHeader.succeeded);
  EXPECT_EQ(refusedHeader.error->kind, HTTPError::Kind::Transport);
  EXPECT_EQ(server.count(), before);

  // Text that is not a URL, an ftp URL and a file URL all fail as InvalidURL.
  for (const char* bad : {"not a url", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
    auto out = run(HTTPClient::client(), "GET", bad);
    ASSERT_FALSE(out.succeeded) << bad;
    EXPECT_EQ(out.error->kind, HTTPError::Kind::InvalidURL);
  }
}

TEST_F(HTTPClientTest, FieldsArriveAsTextInQueryMultipartAndURLEncodedForms) {
  // Fields are sent as text whichever encoding is used. For GET they join the query already in the
  // URL, so keep=1 survives. Null becomes a parameter that is present but empty.
  Value fields = {{"Name", "张三 & co"}, {"Count", 42}, {"Score", 2.5}, {"Empty", nullptr}};
  run(HTTPClient::client(), "GET", server.url("/echo?keep=1"), fields);
  auto get = server.last();
  EXPECT_EQ(get.param("Name"), "张三 & co");
  EXPECT_EQ(get.param("Count"), "42");
  EXPECT_EQ(get.param("Score"), "2.5");
  EXPECT_EQ(get.params.count("Empty"), 1u);
  EXPECT_EQ(get.param("keep"), "1");

  // POST defaults to multipart, with one part per field.
  auto multipart = run(HTTPClient::client(), "POST", server.url("/form"), fields);
  ASSERT_TRUE(multipart.succeeded);
  auto mp = server.last();
  EXPECT_NE(mp.header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
  EXPECT_EQ(mp.parts, (std::map<std::string, std::string>{
                          {"Name", "张三 & co"}, {"Count", "42"}, {"Score", "2.5"}, {"Empty", ""}}));

  auto client = HTTPClient::client();
  // URL-encoded form sends the fields as form parameters and no multipart parts.
  client->postEncoding = HTTPRequestSerializer::Encoding::URLEncodedForm;
  ASSERT_TRUE(run(client, "POST", server.url("/form"), fields).succeeded);
  auto form = server.last();
  EXPECT_EQ(form.param("Name"), "张三 & co");
  EXPECT_EQ(form.param("Count"), "42");
  EXPECT_TRUE(form.parts.empty());
}

TEST_F(HTTPClientTest, HooksAndClientHeadersReachEveryRequestUntilRemoved) {
  // A hook runs on every request from any client, GET and POST alike, until it is removed by its
  // id. Headers set on a client with setValue go with each of that client's requests.
  auto id = HTTPClient::addRequestHook([](HTTPRequest& r) { r.setValue("hooked", "X-Hook"); });
  auto client = HTTPClient::client();
  client->setValue("application/json", "Accept");
  run(client, "GET", server.url("/json"));
  EXPECT_EQ(server.last().header("X-Hook"), "hooked");
  EXPECT_EQ(server.last().header("Accept"), "application/json");
  run(client, "POST", server.url("/form"), Value{{"a", 1}});
  EXPECT_EQ(server.last().header("X-Hook"), "hooked");

  HTTPClient::removeRequestHook(id);
  run(HTTPClient::client(), "GET", server.url("/json"));
  EXPECT_FALSE(server.last().hasHeader("X-Hook"));
}

// Sixteen requests start at once on separate clients, and each callback writes to its own slot by
// index, so a mixed-up reply shows as a wrong value. done counts failures too, so runUntil ends
// even if some requests fail.
TEST_F(HTTPClientTest, ConcurrentRequestsEachGetTheirOwnReply) {
  constexpr int kRequests = 16;
  std::vector<std::string> got(kRequests);
  int done = 0;
  for (int i = 0; i < kRequests; ++i) {
    HTTPClient::client()->GET(
        server.url("/echo"), Value{{"q", "n" + std::to_string(i)}},
        [&, i](const HTTPResponse&, const Value& v) {
          got[i] = v["q"].get<std::string>();
          ++done;
        },
        [&](const HTTPError&) { ++done; });
  }
  runUntil([&] { return done == kRequests; });
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(got[i], "n" + std::to_string(i));
}

// The blocking calls run on a worker thread, which is joined before anything is checked.
// dataWithContentsOfURL returns the body whatever its type, gives nothing for a route the server
// does not register, and follows the redirect. sendSynchronously decodes the JSON reply.
TEST_F(HTTPClientTest, BlockingFetchesRunOffTheMainThread) {
  std::optional<std::string> body, missing, redirected;
  HTTPClient::Result sync;
  auto client = HTTPClient::client();
  std::thread worker([&] {
    body = HTTPClient::dataWithContentsOfURL(server.url("/html"));
    missing = HTTPClient::dataWithContentsOfURL(server.url("/nowhere"));
    redirected = HTTPClient::dataWithContentsOfURL(server.url("/moved"));
    sync = client->sendSynchronously(client->requestWithMethod("GET", server.url("/json"), nullptr));
  });
  worker.join();
  EXPECT_EQ(body, R"({"success":1})");
  EXPECT_FALSE(missing.has_value());
  EXPECT_EQ(redirected, R"({"success":1})");
  ASSERT_FALSE(sync.error.has_value());
  EXPECT_EQ(sync.responseObject["data"]["n"], 7);
}
}  // namespace
