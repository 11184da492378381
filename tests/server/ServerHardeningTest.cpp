// The demo server against slow, oversized, malformed and guessing clients, and the lifetime of
// what it stores: tokens, nonces, unproven mobile numbers, avatars; registration in one piece.
#include <arpa/inet.h>
#include <cairo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "DemoApiFixture.h"

namespace {

// Runs SQL on the server's database file from outside (the server keeps running).
class SqlFile {
 public:
  explicit SqlFile(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~SqlFile() { sqlite3_close(db_); }
  void exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
  }
  // The first column of the first row, as text ("" when there is none).
  std::string text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    std::string out;
    if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    return out;
  }
  long long number(const std::string& sql) { return std::atoll(text(sql).c_str()); }

 private:
  sqlite3* db_ = nullptr;
};

// A plain TCP connection to the server, from `source` (any loopback address).
class RawConnection {
 public:
  RawConnection(int port, const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (source) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &local.sin_addr);
      EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    EXPECT_TRUE(connected_);
  }
  ~RawConnection() { ::close(fd_); }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything the server sends until it closes the connection, goes quiet for `quiet` seconds
  // (a bound on waiting, not a measured time) or has sent `until`.
  std::string receive(int quiet = 20, const std::string& until = "") {
    std::string out;
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, quiet * 1000) <= 0) break;
      char buf[16384];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closedByServer_ = true;
        resetByServer_ = n < 0 && errno == ECONNRESET;
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
      if (!until.empty() && out.find(until) != std::string::npos) break;
    }
    return out;
  }
  bool closedByServer() const { return closedByServer_; }
  bool resetByServer() const { return resetByServer_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByServer_ = false;
  bool resetByServer_ = false;
};

// The envelope of a raw reply: a refusal, with its message.
bool refusedWithEnvelope(const std::string& reply) {
  const auto body = parseJSON(reply.substr(std::min(reply.size(), reply.find("\r\n\r\n") + 4)));
  return body && body->is_object() && (*body)["success"] == false && (*body)["message"].is_string() &&
         !(*body)["message"].get<std::string>().empty();
}

class Hardening : public DemoApi {
 protected:
  Value get(const std::string& path, httplib::Params fields = {}, const std::string& token = "") {
    return userGet(path, token, std::move(fields));
  }
  // As the app posts: a multipart form.
  Value post(const std::string& path, const httplib::Params& fields, const std::string& token = "") {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("access_token", token);
    httplib::MultipartFormDataItems form;
    for (const auto& [name, value] : fields) form.push_back({name, value, "", ""});
    return envelope(client->Post(path, headers, form));
  }
  // Sends a code to the number for the purpose ("1" register, "3" reset, "5" bind) and reads it.
  std::string codeFor(const std::string& mobile, const std::string& type) {
    Value sent = get("/api/SMS/Send", {{"Mobile", mobile}, {"Type", type}});
    EXPECT_EQ(sent["success"], true) << sent.dump();
    Value code = get("/api/Test/LastSmsCode", {{"Mobile", mobile}});
    return stringValue(code["data"]["Code"]);
  }
  Value registerAccount(const std::string& mobile, const std::string& userName, const std::string& code,
                        const std::string& referrer = "") {
    return post("/api/Account/Register", {{"Mobile", mobile},
                                          {"UserName", userName},
                                          {"Password", encipher("abc12345")},
                                          {"UserType", "Student-"},
                                          {"Referrer", referrer},
                                          {"SMSCode", code}});
  }
  Value power(const std::string& token) { return get("/api/User/GetPowerQuantity", {}, token); }
  SqlFile sql() { return SqlFile(server->dbPath()); }
};

TEST_F(Hardening, ANormalRequestIsAnsweredWhileSlowAndIdleConnectionsHang) {
  // 256 half-sent heads and 256 sockets that send nothing, spread over four other addresses so
  // that none is refused, and a few heads promising a body never sent.
  std::vector<std::unique_ptr<RawConnection>> slow, idle;
  for (int i = 0; i < 512; ++i) {
    const std::string source = "127.0.0." + std::to_string(11 + i % 4);
    auto c = std::make_unique<RawConnection>(server->port(), source.c_str());
    if (i % 2 == 0) {
      ASSERT_TRUE(c->send("GET /api/App/Init HTTP/1.1\r\nHo"));
      slow.push_back(std::move(c));
    } else {
      idle.push_back(std::move(c));
    }
  }
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server->port()));
    ASSERT_TRUE(slow.back()->send("POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\nMo"));
  }
  // Answered, and well within a bound shorter than any of the server's deadlines.
  httplib::Client quick("127.0.0.1", server->port());
  quick.set_connection_timeout(3);
  quick.set_read_timeout(3);
  Value init = envelope(quick.Get("/api/App/Init"));
  EXPECT_EQ(init["success"], true);
  EXPECT_EQ(login(kPupil, freshToken())["success"], true);
  // The held connections were kept, not dropped: each is answered once its request is whole.
  ASSERT_TRUE(slow[0]->send("st: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(slow[0]->receive().rfind("HTTP/1.1 200", 0), 0u);
  ASSERT_TRUE(idle[0]->send("GET /api/App/Init HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(idle[0]->receive().rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(Hardening, SlowBodiesFromTwoAddressesHoldUpNoOne) {
  // More connections announcing a body and sending one byte of it than there are workers, from
  // two addresses, each under its cap.
  // Bodies this small are read without a token.
  const std::string head = "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nContent-Length: 60000\r\n\r\n";
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 280; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server->port(), i % 2 ? "127.0.0.31" : "127.0.0.32"));
    ASSERT_TRUE(slow.back()->send(head + "M"));
  }
  // A third address is answered, within a bound shorter than any of the server's deadlines.
  httplib::Client quick("127.0.0.1", server->port());
  quick.set_connection_timeout(3);
  quick.set_read_timeout(3);
  EXPECT_EQ(envelope(quick.Get("/api/App/Init"))["success"], true);
  // A client that waits to be asked for its body is asked, and answered once it is sent.
  {
    RawConnection asking(server->port());
    const std::string form = "Mobile=1";
    ASSERT_TRUE(asking.send("POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
                            "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n"));
    EXPECT_EQ(asking.receive(20, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(asking.send(form));
    const std::string reply = asking.receive();
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << reply;
  }
  // A body that stalls is dropped well before the 60 seconds a whole body may take.
  EXPECT_EQ(slow[0]->receive(30), "");
  EXPECT_TRUE(slow[0]->closedByServer());
}

TEST_F(Hardening, IdleConnectionsMakeRoomUnderALowOpenFileLimit) {
  // Room in this process for the sockets below.
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  own.rlim_cur = own.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &own);
  ASSERT_GE(own.rlim_cur, 1200u);
  // The server starts with a soft limit it raises to the hard one.
  server->restartWithOpenFiles(256, 900);
  ASSERT_GT(server->port(), 0);
  // More idle connections than the server may open files, from seven addresses, each under its
  // cap.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 945; ++i) {
    const std::string source = "127.0.0." + std::to_string(41 + i % 7);
    idle.push_back(std::make_unique<RawConnection>(server->port(), source.c_str()));
  }
  // Another address is answered, within a bound shorter than any of the server's deadlines.
  httplib::Client quick("127.0.0.1", server->port());
  quick.set_connection_timeout(3);
  quick.set_read_timeout(3);
  EXPECT_EQ(envelope(quick.Get("/api/App/Init"))["success"], true);
  // The connections idle the longest made room; the latest 150 are all kept (more than a
  // server left at the soft limit would keep).
  EXPECT_EQ(idle.front()->receive(20), "");
  EXPECT_TRUE(idle.front()->closedByServer());
  for (std::size_t i = idle.size() - 150; i < idle.size(); ++i) {
    ASSERT_TRUE(idle[i]->send("GET /api/App/Init HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string reply = idle[i]->receive();
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << i << ": " << reply.substr(0, 100);
  }
  idle.clear();
  // With every connection's request begun, one past the cap is not refused either: the
  // connection waiting the longest of an address holding the most makes room.
  std::vector<std::unique_ptr<RawConnection>> busy;
  for (int i = 0; i < 300; ++i) {
    const std::string source = "127.0.0." + std::to_string(51 + i % 4);
    busy.push_back(std::make_unique<RawConnection>(server->port(), source.c_str()));
    ASSERT_TRUE(busy.back()->send("GET /api/App/Init HTTP/1.1\r\nHo"));
  }
  // (Those kept are closed once their heads are late.)
  for (auto& c : busy) {
    const std::string reply = c->receive();
    EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), std::string::npos) << reply.substr(0, 100);
    EXPECT_TRUE(c->closedByServer());
  }
}

TEST_F(Hardening, PipelinedRequestsPastThePerConnectionCapGetEveryReplySent) {
  RawConnection c(server->port());
  std::string requests;
  for (int i = 0; i < 2000; ++i) requests += "GET /api/App/Init HTTP/1.1\r\nHost: x\r\n\r\n";
  std::thread sender([&] { c.send(requests); });
  // A client that reads only once it has sent everything: the replies wait in the server's
  // socket meanwhile (the outcome asserted does not depend on how long).
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::string replies = c.receive();
  sender.join();
  std::size_t answered = 0;
  for (auto at = replies.find("HTTP/1.1 200"); at != std::string::npos; at = replies.find("HTTP/1.1 200", at + 1)) {
    ++answered;
  }
  // The first thousand are answered, every reply arrives, and the connection ends cleanly.
  EXPECT_EQ(answered, 1000u);
  EXPECT_TRUE(c.closedByServer());
  EXPECT_FALSE(c.resetByServer());
}

TEST_F(Hardening, OneAddressKeepsAtMostItsShareOfConnections) {
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 192; ++i) held.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.21"));
  RawConnection over(server->port(), "127.0.0.21");
  const std::string reply = over.receive();
  EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply.substr(0, 100);
  const auto body = parseJSON(reply.substr(std::min(reply.size(), reply.find("\r\n\r\n") + 4)));
  EXPECT_TRUE(body && (*body)["success"] == false && !(*body)["message"].get<std::string>().empty()) << reply;
  EXPECT_TRUE(over.closedByServer());
  // Other addresses are served; a connection that ends makes room for another.
  EXPECT_EQ(envelope(client->Get("/api/App/Init"))["success"], true);
  held.pop_back();
  // The server learns of the close when its poller next wakes: until then the address is still
  // full, and a client that is refused tries again, as a phone would.
  std::string answer;
  for (int attempt = 0; attempt < 100; ++attempt) {
    RawConnection again(server->port(), "127.0.0.21");
    ASSERT_TRUE(again.send("GET /api/App/Init HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    answer = again.receive();
    if (answer.rfind("HTTP/1.1 503", 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 100);
}

TEST_F(Hardening, ConnectionsOpenedBackToBackWaitInTheListenQueue) {
  // While the server takes no connection, the kernel completes as many as the queue holds.
  server->pause();
  std::vector<int> fds;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(server->port()));
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fds.push_back(fd);
  }
  int connected = 0;
  for (int fd : fds) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    if (::poll(&p, 1, 2000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) {
      ++connected;
    }
  }
  server->resume();
  for (int fd : fds) ::close(fd);
  EXPECT_EQ(connected, 64);
  EXPECT_EQ(envelope(client->Get("/api/App/Init"))["success"], true);
}

TEST_F(Hardening, OversizedHeadsAndBodiesAreRefusedBeforeTheyAreRead) {
  struct Case {
    std::string what, head, status;
  };
  std::string fields = "GET /api/App/Init HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 400; ++i) fields += "X-Filler-" + std::to_string(i) + ": " + std::string(90, 'a') + "\r\n";
  const auto withQuery = [](std::size_t bytes) {
    return "GET /api/App/Init?q=" + std::string(bytes, 'a') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  };
  const auto withField = [](std::size_t bytes) {
    return "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Long: " + std::string(bytes, 'a') +
           "\r\n\r\n";
  };
  // A request line or a header field up to 8 kB (line end included), a head up to 32 kB; past
  // that the envelope, then the connection closes.
  for (const auto& c : std::vector<Case>{{"40 kB of header fields", fields + "\r\n", "HTTP/1.1 431"},
                                         {"a 40 kB query", withQuery(40000), "HTTP/1.1 414"},
                                         {"an 8,200-byte query", withQuery(8200), "HTTP/1.1 414"},
                                         {"an 8,200-byte header field", withField(8200), "HTTP/1.1 431"},
                                         {"an 8,100-byte query", withQuery(8100), "HTTP/1.1 200"},
                                         {"an 8,100-byte header field", withField(8100), "HTTP/1.1 200"}}) {
    RawConnection conn(server->port());
    conn.send(c.head);
    const std::string reply = conn.receive();
    EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.what << ": " << reply.substr(0, 100);
    const auto body = parseJSON(reply.substr(std::min(reply.size(), reply.find("\r\n\r\n") + 4)));
    EXPECT_TRUE(body && (*body)["success"] == (c.status == "HTTP/1.1 200") &&
                !(*body)["message"].get<std::string>().empty())
        << c.what << ": " << reply.substr(0, 300);
    EXPECT_TRUE(conn.closedByServer()) << c.what;
  }
  const std::vector<Case> cases = {
      {"a body far over the cap, announced and never sent",
       "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nContent-Length: 900000000\r\n\r\n", "HTTP/1.1 413"},
      {"a chunked body", "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 411"},
      {"a length that is no number", "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nContent-Length: 1e9\r\n\r\n",
       "HTTP/1.1 400"},
  };
  for (const auto& c : cases) {
    RawConnection conn(server->port());
    conn.send(c.head);
    const std::string reply = conn.receive();
    EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.what << ": " << reply.substr(0, 100);
    EXPECT_TRUE(conn.closedByServer()) << c.what;
  }
  EXPECT_EQ(envelope(client->Get("/api/App/Init"))["success"], true);
}

TEST_F(Hardening, AGetWithABodyIsRefusedAndNoUnreadableRequestLineIsLogged) {
  server = std::make_unique<DemoServer>(true, /*captureLog=*/true);
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  {
    RawConnection c(server->port());
    const std::string body = "Password=body-secret-1&Mobile=13800000001";
    c.send("GET /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body);
    const std::string reply = c.receive();
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply.substr(0, 100);
    // One reply, then the connection ends: the body is never read as a request of its own.
    EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << reply;
    EXPECT_TRUE(c.closedByServer());
  }
  {
    // A request line that does not parse, carrying a secret.
    RawConnection c(server->port());
    c.send("Password=line-secret-2 &UserName=x\r\n\r\n");
    const std::string reply = c.receive();
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
    EXPECT_TRUE(refusedWithEnvelope(reply)) << reply;
  }
  EXPECT_EQ(envelope(client->Get("/api/App/Init"))["success"], true);
  const std::string log = server->logWith("GET /api/App/Init 200");
  EXPECT_EQ(log.find("body-secret-1"), std::string::npos) << log;
  EXPECT_EQ(log.find("line-secret-2"), std::string::npos) << log;
  EXPECT_NE(log.find("unreadable request (request line of 35 bytes) 400"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /api/App/Init 200"), std::string::npos) << log;
}

TEST_F(Hardening, ARangeRequestNeverGetsMoreBytesThanTheClip) {
  auto whole = client->Get("/media/video/clip1-90.mkv");
  ASSERT_TRUE(whole && whole->status == 200);
  const std::string clip = whole->body;
  ASSERT_GT(clip.size(), 1000u);
  const std::string size = std::to_string(clip.size());
  std::string many = "bytes=";
  for (int i = 0; i < 500; ++i) many += (i ? "," : "") + std::string("0-");
  struct Case {
    std::string what, range;
    int status;
    std::string body, contentRange;
  };
  const std::vector<Case> cases = {
      {"one range", "bytes=10-19", 206, clip.substr(10, 10), "bytes 10-19/" + size},
      {"an open range", "bytes=-5", 206, clip.substr(clip.size() - 5), ""},
      {"two ranges", "bytes=0-9,20-29", 200, clip, ""},
      {"500 ranges of the whole clip", many, 200, clip, ""},
      {"one range past the end", "bytes=" + std::to_string(clip.size() + 10) + "-", 416, "", ""},
  };
  for (const auto& c : cases) {
    auto res = client->Get("/media/video/clip1-90.mkv", {{"Range", c.range}});
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    EXPECT_LE(res->body.size(), clip.size()) << c.what;
    if (c.status != 416) {
      EXPECT_TRUE(res->body == c.body) << c.what << ": " << res->body.size() << " bytes";
    }
    if (!c.contentRange.empty()) {
      EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.what;
    }
  }
}

TEST_F(Hardening, FailedLogInsAreThrottledPerAccountAndDevice) {
  const std::string token = freshToken();
  const Login wrong{kPupil.mobile, kPupil.userName, "wrong-1", kPupil.userType};
  const Login missingWrong{"13800000077", "nobody", "wrong-1", kPupil.userType};
  const Login missingRight{"13800000077", "nobody", "123456", kPupil.userType};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(login(wrong, token)["message"], "手机号、用户名或密码错误") << i;
    EXPECT_EQ(login(missingWrong, token)["message"], "手机号、用户名或密码错误") << i;
  }
  // The sixth attempt waits, whether the password is right or the account exists.
  Value held = login(kPupil, token);
  expectRefused(held, "right password after five failures");
  const std::string message = held["message"].get<std::string>();
  EXPECT_NE(message.find("登录失败次数过多"), std::string::npos) << message;
  Value heldMissing = login(missingRight, token);
  EXPECT_EQ(heldMissing["success"], false);
  EXPECT_EQ(heldMissing["code"], held["code"]);
  EXPECT_NE(heldMissing["message"].get<std::string>().find("登录失败次数过多"), std::string::npos);

  // Another account from this device, and this account from another device at the same address
  // (a classmate's phone in the same school), go on.
  EXPECT_EQ(login(kTeacher, token)["success"], true);
  EXPECT_EQ(login(kPupil, freshToken())["success"], true);

  // The platform's own sign-in is throttled the same way.
  const httplib::Params wrongPlatform{{"platform", "997"}, {"openid", "wx-newpupil-01"}, {"password", "nope"}};
  for (int i = 0; i < 5; ++i) expectRefused(post("/api/OAuthPlatform/Authorize", wrongPlatform), "platform");
  Value platformHeld =
      post("/api/OAuthPlatform/Authorize", {{"platform", "997"}, {"openid", "wx-newpupil-01"}, {"password", "wx123456"}});
  expectRefused(platformHeld, "platform, right password after five failures");
  EXPECT_NE(platformHeld["message"].get<std::string>().find("登录失败次数过多"), std::string::npos);

  // The test hook forgets the counts.
  ASSERT_EQ(get("/api/Test/ResetLoginThrottle")["success"], true);
  EXPECT_EQ(login(kPupil, token)["success"], true);
}

// A classmate types wrong passwords for xiaoming on devices of their own, a fresh token for each
// round: past the account's ceiling every other device waits, even with the right password, but
// xiaoming's own device (its token once logged in as him) logs him in.
TEST_F(Hardening, AClassmateCannotLockAPupilOutOfHisOwnDevice) {
  const std::string own = loggedInToken(kPupil);
  const Login wrong{kPupil.mobile, kPupil.userName, "guess", kPupil.userType};
  for (int device = 0; device < 2; ++device) {
    const std::string classmate = freshToken();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login(wrong, classmate)["message"], "手机号、用户名或密码错误") << device << i;
    // That device waits now, the account's ceiling aside.
    EXPECT_NE(stringValue(login(wrong, classmate)["message"]).find("登录失败次数过多"), std::string::npos) << device;
  }
  const Value slowed = login(kPupil, freshToken());
  expectRefused(slowed, "right password from a new device past the account's ceiling");
  EXPECT_NE(stringValue(slowed["message"]).find("登录失败次数过多"), std::string::npos) << slowed.dump();

  const Value mine = login(kPupil, own);
  EXPECT_EQ(mine["success"], true) << mine.dump();
  EXPECT_EQ(mine["message"], "登录成功");
}

TEST_F(Hardening, ATokenEndsAfterThirtyIdleDaysAndALogInRenewsIt) {
  const std::string token = loggedInToken(kPupil);
  const std::string digest = Hex::lower(Digest::sha256(token));
  const std::string where = " WHERE token_digest = '" + digest + "'";
  ASSERT_EQ(power(token)["success"], true);

  // 29 days unused: still good, and the use renews it.
  sql().exec("UPDATE tokens SET last_used_at = strftime('%s','now') - 29*86400" + where);
  ASSERT_EQ(power(token)["success"], true);
  EXPECT_GT(sql().number("SELECT last_used_at FROM tokens" + where), now() - 3600);

  // 31 days unused (or a year): ended on every data path.
  for (long long days : {31LL, 400LL}) {
    sql().exec("UPDATE tokens SET last_used_at = strftime('%s','now') - " + std::to_string(days) + "*86400" + where);
    Value ended = power(token);
    expectRefused(ended, std::to_string(days) + " days");
    EXPECT_EQ(ended["code"], 401);
    // A log-in with valid credentials renews the token it carries, whatever its age.
    ASSERT_EQ(login(kPupil, token)["success"], true);
    EXPECT_EQ(power(token)["success"], true) << days;
  }
}

TEST_F(Hardening, APasswordResetEndsTheUsersTokensExceptForLogIn) {
  const std::string before = loggedInToken(kPupil);
  const std::string teacher = loggedInToken(kTeacher);
  const std::string code = codeFor(kPupil.mobile, "3");
  ASSERT_EQ(post("/api/User/FindPwd", {{"UserAccount", kPupil.userName},
                                       {"Mobile", kPupil.mobile},
                                       {"Password", encipher("new-secret-9")},
                                       {"SMSCode", code}})["success"],
            true);
  EXPECT_EQ(power(before)["code"], 401);
  EXPECT_EQ(power(teacher)["success"], true);  // another user's token is untouched
  // The old password no longer logs in; the new one does, with the very token.
  EXPECT_EQ(login(kPupil, before)["success"], false);
  Login renewed = kPupil;
  renewed.password = "new-secret-9";
  ASSERT_EQ(login(renewed, before)["success"], true);
  EXPECT_EQ(power(before)["success"], true);
}

TEST_F(Hardening, ANumberSetWithoutACodeIsTakenOverByARegistrationThatProvesIt) {
  const std::string pupil = loggedInToken(kPupil);
  const std::string number = "13700000055";
  Value changed = post("/api/User/Update", {{"Mobile", number}}, pupil);
  ASSERT_EQ(changed["success"], true) << changed.dump();
  EXPECT_EQ(changed["data"]["Mobile"], number);
  // The pupil can log in with the number it named.
  EXPECT_EQ(login({number, kPupil.userName, kPupil.password, kPupil.userType}, freshToken())["success"], true);

  // Someone who owns the number registers with it.
  const std::string code = codeFor(number, "1");
  ASSERT_FALSE(code.empty());
  Value reg = registerAccount(number, "owner55", code);
  ASSERT_EQ(reg["success"], true) << reg.dump();
  Value owner = login({number, "owner55", "abc12345", "Student-"}, freshToken());
  ASSERT_EQ(owner["success"], true) << owner.dump();
  EXPECT_EQ(owner["data"]["Mobile"], number);

  // The pupil is back on its proven number.
  Value record = login(kPupil, freshToken());
  ASSERT_EQ(record["success"], true);
  EXPECT_EQ(record["data"]["Mobile"], kPupil.mobile);
  EXPECT_EQ(login({number, kPupil.userName, kPupil.password, kPupil.userType}, freshToken())["success"], false);

  // A number somebody proved cannot be named by another.
  expectRefused(post("/api/User/Update", {{"Mobile", number}}, pupil), "proven number of another");
}

TEST_F(Hardening, AMobileBindingTakesOverANumberSetWithoutACode) {
  const std::string pupil = loggedInToken(kPupil);
  const std::string number = "13700000066";
  ASSERT_EQ(post("/api/User/Update", {{"Mobile", number}}, pupil)["success"], true);

  // A new WeChat user proves the number while binding it.
  Value grant =
      post("/api/OAuthPlatform/Authorize", {{"platform", "997"}, {"openid", "wx-newpupil-01"}, {"password", "wx123456"}});
  ASSERT_EQ(grant["success"], true) << grant.dump();
  const std::string token = freshToken();
  Value pending = post("/api/Account/OAuthLogin",
                       {{"openType", "WeChat"},
                        {"openid", "wx-newpupil-01"},
                        {"openToken", stringValue(grant["data"]["token"])},
                        {"UserType", "Student-"},
                        {"NickName", "微信新同学"},
                        {"Avatar", stringValue(grant["data"]["icon"])}},
                       token);
  ASSERT_EQ(pending["code"], 3) << pending.dump();
  const std::string code = codeFor(number, "5");
  Value bound = post("/api/User/UpdateMobile", {{"Mobile", number}, {"SMSCode", code}}, token);
  ASSERT_EQ(bound["success"], true) << bound.dump();
  EXPECT_NE(bound["data"]["UserId"], "1001") << "bound to the account that only named the number";
  EXPECT_EQ(bound["data"]["Mobile"], number);
  EXPECT_EQ(login(kPupil, freshToken())["data"]["Mobile"], kPupil.mobile);
}

TEST_F(Hardening, ThePlatformLogInKeepsTheLimitsOfEveryOtherPath) {
  struct Case {
    std::string what, nick, avatar, expectedNick, expectedAvatar;
  };
  const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
  const std::vector<Case> cases = {
      {"huge nickname, file address", std::string(2 * 1024 * 1024, 'n'), "file:///etc/passwd",
       std::string(20, 'n'), ""},
      {"cut on a character boundary", twenty + "\xF0\x9F\x98\x80", "javascript:alert(1)", twenty, ""},
      {"relative address", "小明", "/etc/passwd", "小明", ""},
      {"address with a quote", "小明", "http://x/a\".png", "小明", ""},
      {"address without a host", "小明", "http:///a.png", "小明", ""},
      {"http picture", "小明", "http://127.0.0.1/a.png", "小明", "http://127.0.0.1/a.png"},
      {"HTTPS picture", "小明", "HTTPS://example.com/a.png", "小明", "HTTPS://example.com/a.png"},
  };
  for (const auto& c : cases) {
    Value grant = post("/api/OAuthPlatform/Authorize",
                       {{"platform", "997"}, {"openid", "wx-newpupil-01"}, {"password", "wx123456"}});
    ASSERT_EQ(grant["success"], true) << grant.dump();
    Value reply = post("/api/Account/OAuthLogin",
                       {{"openType", "WeChat"},
                        {"openid", "wx-newpupil-01"},
                        {"openToken", stringValue(grant["data"]["token"])},
                        {"UserType", "Student-"},
                        {"NickName", c.nick},
                        {"Avatar", c.avatar}},
                       freshToken());
    ASSERT_EQ(reply["code"], 3) << c.what;
    EXPECT_EQ(reply["data"]["NickName"], c.expectedNick) << c.what;
    EXPECT_EQ(reply["data"]["Avatar"], c.expectedAvatar) << c.what;
    EXPECT_EQ(sql().text("SELECT avatar FROM oauth_identities WHERE openid = 'wx-newpupil-01'"), c.expectedAvatar)
        << c.what;
    EXPECT_EQ(sql().text("SELECT nick_name FROM oauth_identities WHERE openid = 'wx-newpupil-01'"), c.expectedNick)
        << c.what;
  }
}

TEST_F(Hardening, ARegistrationIsOneTransaction) {
  const std::string number = "13700000088";
  const std::string code = codeFor(number, "1");
  // The link to the referrer cannot be written: the whole registration fails.
  sql().exec(
      "CREATE TRIGGER refuse_links BEFORE INSERT ON user_references BEGIN SELECT RAISE(ABORT, 'no links'); END;");
  auto failed = client->Post("/api/Account/Register", httplib::Headers{},
                             httplib::Params{{"Mobile", number},
                                             {"UserName", "whole88"},
                                             {"Password", encipher("abc12345")},
                                             {"Referrer", "KP1001"},
                                             {"SMSCode", code}});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_NE(failed->body.find("\"success\":false"), std::string::npos) << failed->body;
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM users WHERE mobile = '" + number + "'"), 0);

  // Nothing of it stayed: not the account, not the use of the code.
  sql().exec("DROP TRIGGER refuse_links;");
  Value reg = registerAccount(number, "whole88", code, "KP1001");
  ASSERT_EQ(reg["success"], true) << reg.dump();
  const long long id = sql().number("SELECT id FROM users WHERE mobile = '" + number + "'");
  EXPECT_EQ(sql().text("SELECT referrer FROM users WHERE id = " + std::to_string(id)), "KP" + std::to_string(id));
  EXPECT_EQ(sql().number("SELECT referrer_id FROM user_references WHERE user_id = " + std::to_string(id)), 1001);
}

// Two unlocks sent at once, as two taps on two devices. While a write is held on the database from
// outside, both requests get as far as they can (any check made before their own write passes);
// once it ends, the energy they spend together is never more than the pupil has.
TEST_F(Hardening, TwoUnlocksAtOnceNeverSpendMoreEnergyThanThereIs) {
  const std::string token = loggedInToken(kPupil);
  const httplib::Params week3{{"ClassTextBookIdOrMyTextBookId", "1"}, {"WeekIndex", "3"}};
  const httplib::Params week4{{"ClassTextBookIdOrMyTextBookId", "1"}, {"WeekIndex", "4"}};
  const httplib::Params unit103{{"TextBookUnitId", "103"}}, unit203{{"TextBookUnitId", "203"}};
  struct Case {
    const char* name;
    const char* path;
    httplib::Params first, second;
    long long energy;     // enough for one unlock only
    int successes;        // the same item twice: the second finds it open
  };
  const Case cases[] = {
      {"two weeks", "/api/TextBook/TeachingTaskWeekUnlock", week3, week4, 3, 1},
      {"one week twice", "/api/TextBook/TeachingTaskWeekUnlock", week3, week3, 3, 2},
      {"two units", "/api/Freiarbeit/FreiarbeitUnLock", unit103, unit203, 2, 1},
      {"one unit twice", "/api/Freiarbeit/FreiarbeitUnLock", unit103, unit103, 2, 2},
  };
  for (const auto& c : cases) {
    sql().exec("DELETE FROM week_unlocks; DELETE FROM unit_unlocks; UPDATE users SET power_count = " +
               std::to_string(c.energy) + " WHERE id = 1001;");
    SqlFile holder(server->dbPath());
    holder.exec("BEGIN IMMEDIATE;");
    std::optional<httplib::Result> replies[2];
    std::thread requests[2];
    for (int i = 0; i < 2; ++i) {
      requests[i] = std::thread([&, i] {
        httplib::Client own("127.0.0.1", server->port());
        own.set_read_timeout(60, 0);
        replies[i].emplace(own.Get(c.path, i == 0 ? c.first : c.second, httplib::Headers{{"access_token", token}}));
      });
    }
    // Time for both to reach the held write; the outcome asserted does not depend on it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    holder.exec("COMMIT;");
    for (auto& t : requests) t.join();
    int successes = 0;
    for (const auto& reply : replies) {
      const Value v = envelope(*reply);
      if (v.is_object() && v["success"] == true) ++successes;
    }
    EXPECT_EQ(successes, c.successes) << c.name;
    EXPECT_EQ(sql().number("SELECT power_count FROM users WHERE id = 1001"), 0) << c.name;
    EXPECT_EQ(sql().number("SELECT (SELECT COUNT(*) FROM week_unlocks) + (SELECT COUNT(*) FROM unit_unlocks)"), 1)
        << c.name;
  }
}

TEST_F(Hardening, OnlyTheCurrentAvatarIsKept) {
  const std::string token = loggedInToken(kPupil);
  const std::string jpeg = Base64::encode(std::string("\xFF\xD8\xFF\xE0") + " tiny picture " + "\xFF\xD9");
  Value first = post("/api/User/UpdateAvatar", {{"Avatar", jpeg}}, token);
  ASSERT_EQ(first["success"], true) << first.dump();
  Value second = post("/api/User/UpdateAvatar", {{"Avatar", jpeg}}, token);
  ASSERT_EQ(second["success"], true);
  auto path = [&](const Value& reply) {
    const std::string url = stringValue(reply["data"]);
    return url.substr(url.find("/media/"));
  };
  EXPECT_EQ(client->Get(path(first))->status, 404);
  EXPECT_EQ(client->Get(path(second))->status, 200);
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM avatar_uploads WHERE user_id = 1001"), 1);
}

TEST_F(Hardening, EndedTokensAndOldNoncesArePruned) {
  // Before the first token request of this run.
  sql().exec(
      "INSERT INTO tokens (token_digest, user_id, issued_at, last_used_at) VALUES"
      " ('long-ended', 1001, 0, strftime('%s','now') - 70*86400),"
      " ('ended-lately', 1001, 0, strftime('%s','now') - 40*86400),"
      " ('never-bound', NULL, 0, strftime('%s','now') - 2*86400),"
      " ('live', 1001, 0, strftime('%s','now') - 3600);"
      "INSERT INTO token_nonces (timestamp, nonce, forget_at) VALUES (1, 'old', 302), (2, 'future', 9999999999);");
  freshToken();
  auto has = [&](const std::string& digest) {
    return sql().number("SELECT COUNT(*) FROM tokens WHERE token_digest = '" + digest + "'") == 1;
  };
  EXPECT_FALSE(has("long-ended"));
  EXPECT_FALSE(has("never-bound"));
  // Ended within the last month: a log-in may still renew it.
  EXPECT_TRUE(has("ended-lately"));
  EXPECT_TRUE(has("live"));
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM token_nonces WHERE nonce = 'old'"), 0);
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM token_nonces WHERE nonce = 'future'"), 1);
}

// Decodes a PNG reply with Cairo; nullptr when it is none.
cairo_surface_t* decodePng(const std::string& bytes) {
  struct Reader {
    const std::string* data;
    std::size_t pos = 0;
  } reader{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data->data() + r->pos, length);
        r->pos += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

std::uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

TEST_F(Hardening, EachTextbookCoverCarriesItsOwnName) {
  // Drawn at the size the textbook choice shows a cover on a 375-point screen; the name is
  // written on the cover's white card, so no two covers have the same type on them.
  std::vector<std::vector<bool>> inks;
  for (int id = 1; id <= 4; ++id) {
    auto res = client->Get("/media/textbook/" + std::to_string(id) + ".png");
    ASSERT_TRUE(res && res->status == 200) << id;
    cairo_surface_t* cover = decodePng(res->body);
    ASSERT_TRUE(cover) << id;
    EXPECT_EQ(cairo_image_surface_get_width(cover), 178) << id;
    EXPECT_EQ(cairo_image_surface_get_height(cover), 222) << id;
    std::vector<bool> ink;
    for (int y = 20; y < std::min(140, cairo_image_surface_get_height(cover)); ++y) {
      for (int x = 24; x < 150; ++x) {
        const std::uint32_t p = pixelAt(cover, x, y);
        ink.push_back(((p >> 16) & 0xFF) < 0xE0 || ((p >> 8) & 0xFF) < 0xE0 || (p & 0xFF) < 0xE0);
      }
    }
    cairo_surface_destroy(cover);
    EXPECT_GT(std::count(ink.begin(), ink.end(), true), 200) << id;
    for (std::size_t other = 0; other < inks.size(); ++other) {
      EXPECT_NE(ink, inks[other]) << "covers " << other + 1 << " and " << id;
    }
    inks.push_back(std::move(ink));
  }
}

TEST_F(Hardening, PicturesAreCompressedPngs) {
  auto avatar = client->Get("/media/avatar/a1.png");
  ASSERT_TRUE(avatar && avatar->status == 200);
  cairo_surface_t* a = decodePng(avatar->body);
  ASSERT_TRUE(a);
  EXPECT_EQ(cairo_image_surface_get_width(a), 96);
  EXPECT_EQ(pixelAt(a, 0, 0) >> 24, 0u);       // outside the disc: transparent
  EXPECT_EQ(pixelAt(a, 48, 48) >> 24, 0xFFu);  // the head: opaque
  // Compressed: far smaller than the raw pixels (36 kB).
  EXPECT_LT(avatar->body.size(), 8000u);
  cairo_surface_destroy(a);

  auto qr = client->Get("/media/referrer/KP1001.png");
  ASSERT_TRUE(qr && qr->status == 200);
  cairo_surface_t* q = decodePng(qr->body);
  ASSERT_TRUE(q);
  const int size = cairo_image_surface_get_width(q);
  EXPECT_EQ(size % 8, 0);
  EXPECT_EQ(pixelAt(q, 1, 1) & 0xFFFFFF, 0xFFFFFFu);       // the quiet zone
  EXPECT_EQ(pixelAt(q, 4 * 8 + 1, 4 * 8 + 1) & 0xFFFFFF, 0u);  // the finder pattern's corner
  cairo_surface_destroy(q);
}

TEST_F(Hardening, EachSampleStepSeedsWhenItsOwnMarkerIsMissing) {
  // The teacher is gone (the User step has run) and the Region step's marker is gone.
  sql().exec("DELETE FROM users WHERE id = 2001; DELETE FROM regions WHERE code = '310115';"
             "DELETE FROM seed_steps WHERE step = 'Region';");
  server->restart();
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  // The Region step ran again and added what was missing; the User step did not.
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM regions WHERE code = '310115'"), 1);
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM users WHERE id = 2001"), 0);
  EXPECT_EQ(sql().number("SELECT COUNT(*) FROM seed_steps WHERE step IN ('Region', 'User')"), 2);
  // What the earlier run stored is still there.
  EXPECT_EQ(login(kPupil, freshToken())["success"], true);
}

}  // namespace

// The user's run (--show-sent-codes) tells the last code sent to a number and nothing else of the
// test hooks, and hashes passwords at the full cost. It runs on a copy of this test's database
// (the later --db wins), whose sample was seeded at the tests' cheap cost: seeding it at the full
// cost takes a minute under the sanitizers on a loaded machine.
TEST_F(Hardening, TheUsersRunShowsSentCodesAndNoOtherTestHook) {
  TempDir dir;
  const std::string db = dir.file("run.sqlite");
  sql().exec("VACUUM INTO '" + db + "'");
  server = std::make_unique<DemoServer>(false, false, std::vector<std::string>{"--show-sent-codes", "--db", db});
  ASSERT_GT(server->port(), 0);
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  // Hashing at the full cost under the sanitizers on a loaded machine takes seconds.
  client->set_read_timeout(60, 0);
  const std::string code = codeFor("13700000301", "1");
  EXPECT_EQ(code.size(), 6u);
  for (const char* hook : {"/api/Test/ResetLoginThrottle", "/api/Test/HoldSubmit", "/api/Test/HeldSubmit",
                           "/api/Test/ReleaseSubmit"}) {
    auto res = client->Get(hook);
    ASSERT_TRUE(res) << hook;
    EXPECT_EQ(res->status, 404) << hook;
  }
  ASSERT_EQ(registerAccount("13700000301", "fullcost", code)["success"], true);
  EXPECT_EQ(SqlFile(db).number("SELECT password_iterations FROM users WHERE user_name = 'fullcost'"), 100000);
  server.reset();  // before its database's folder goes
}

// The command line: --help prints the usage and succeeds, an unknown argument is refused.
TEST(DemoApiCommandLine, HelpPrintsTheUsageAndAnUnknownArgumentIsRefused) {
  struct Case {
    const char* arguments;
    int status;
    const char* printed;
  };
  for (const Case& c : {Case{"--help", 0, "--show-sent-codes"}, Case{"--nonsense 2>&1", 2, "unknown argument --nonsense"}}) {
    FILE* out = ::popen((std::string(KP_DEMO_API_PATH) + " " + c.arguments).c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string printed;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) printed.append(buf, n);
    const int status = ::pclose(out);
    EXPECT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    EXPECT_NE(printed.find("usage: kp-demo-api"), std::string::npos) << c.arguments << ": " << printed;
    EXPECT_NE(printed.find(c.printed), std::string::npos) << c.arguments << ": " << printed;
  }
}

// A large body is read only for a token the server issued, named in the head: without one it is
// refused at once, before it is sent, and the connection closed; a small form may carry its
// token as a field and is read as ever.
TEST_F(Hardening, ALargeBodyWithoutAnIssuedTokenIsRefusedBeforeItIsRead) {
  const std::string pupil = loggedInToken(kPupil);
  const auto head = [](const std::string& token, std::size_t bytes) {
    return "POST /api/Feedback/SubmitFeedback HTTP/1.1\r\nHost: x\r\n" +
           (token.empty() ? "" : "access_token: " + token + "\r\n") +
           "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n";
  };
  struct Case {
    const char* what;
    std::string token;
  };
  const Case refused[] = {{"no token", ""}, {"an unknown token", std::string(32, 'a')}};
  for (const Case& c : refused) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(head(c.token, 8 * 1024 * 1024))) << c.what;
    // Answered with the body unsent; 3 s bounds the wait.
    const std::string reply = conn.receive(3);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << c.what << ": " << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << c.what;
    EXPECT_NE(reply.find("\"code\":401"), std::string::npos) << c.what << ": " << reply;
    EXPECT_TRUE(conn.closedByServer()) << c.what;
  }
  // A logged-in pupil's large body is read and answered.
  const std::string content(200 * 1024, 'x');
  const std::string form = "--b\r\nContent-Disposition: form-data; name=\"Content\"\r\n\r\n" + content + "\r\n--b--\r\n";
  RawConnection mine(server->port());
  ASSERT_TRUE(mine.send(head(pupil, form.size()) + form));
  const std::string reply = mine.receive(20, "}");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  EXPECT_EQ(reply.find("\"code\":401"), std::string::npos) << reply;
  // A small form with its token as a field only.
  httplib::MultipartFormDataItems small = {{"Content", "好用", "", ""}, {"access_token", pupil, "", ""}};
  EXPECT_NE(envelope(client->Post("/api/Feedback/SubmitFeedback", small))["code"], 401);
}

// A head that HTTP/1.1 does not allow is answered 400 with the envelope, and the connection closed.
TEST_F(Hardening, AHeadHttpDoesNotAllowIsRefused) {
  struct Case {
    const char* what;
    std::string head;
  };
  const Case cases[] = {
      {"no Host", "GET /api/App/Init HTTP/1.1\r\nAccept: */*\r\n\r\n"},
      {"a field line without a colon", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nNoColonHere\r\n\r\n"},
      {"a field without a name", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\n: nameless\r\n\r\n"},
      {"a folded field", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nX-Note: a\r\n  folded\r\n\r\n"},
      {"a NUL in a value", std::string("GET /api/App/Init HTTP/1.1\r\nHost: x\r\nX-Note: a\0b\r\n\r\n", 52)},
      // Heads a proxy in front could frame otherwise than the server: what follows the head is
      // sent with it, so that a head read another way shows as a second reply.
      {"a blank before the colon of a length", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length : 5\r\n\r\nhello"},
      {"a tab before the colon of a length", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length\t: 5\r\n\r\nhello"},
      {"a blank before the colon of Transfer-Encoding",
       "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nTransfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
      {"a length beside Transfer-Encoding",
       "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\nhello"},
      {"Transfer-Encoding in HTTP/1.0", "POST /api/App/Init HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
      {"two lengths alike", "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello"},
      {"a list of lengths", "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length: 5, 5\r\n\r\nhello"},
      {"a length with a sign", "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length: +5\r\n\r\nhello"},
      {"a length escaped as in a url", "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length: %35\r\n\r\nhello"},
      {"a folded length", "POST /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length:\r\n 5\r\n\r\nhello"},
      {"a name with a character outside the token ones", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nX-N(o)te: a\r\n\r\n"},
      {"a carriage return inside a value", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nX-Note: a\rb\r\n\r\n"},
      {"a control character in a value", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nX-Note: a\x01b\r\n\r\n"},
      {"two Host fields", "GET /api/App/Init HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n"},
      {"a Host with a blank inside", "GET /api/App/Init HTTP/1.1\r\nHost: a b\r\n\r\n"},
      {"a Host with a path", "GET /api/App/Init HTTP/1.1\r\nHost: a/b\r\n\r\n"},
      {"a Host with a port that is no number", "GET /api/App/Init HTTP/1.1\r\nHost: a:8o\r\n\r\n"},
      {"two blanks in the request line", "GET  /api/App/Init HTTP/1.1\r\nHost: x\r\n\r\n"},
  };
  for (const Case& c : cases) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(c.head)) << c.what;
    const std::string reply = conn.receive(10);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << c.what << ": " << reply;
    EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << c.what << ": " << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << c.what;
    EXPECT_TRUE(refusedWithEnvelope(reply)) << c.what;
    EXPECT_TRUE(conn.closedByServer()) << c.what;
  }
  // Lines that end in a bare LF: refused as soon as such a line is there, long before the wait
  // for a whole head would end (kHeadSeconds); 3 s bounds the wait for the reply.
  const Case bare[] = {
      {"every line", "GET /api/App/Init HTTP/1.1\nHost: x\n\n"},
      {"the request line", "GET /api/App/Init HTTP/1.1\nHost: x\r\n\r\n"},
      {"one field line", "GET /api/App/Init HTTP/1.1\r\nHost: x\nAccept: */*\r\n\r\n"},
      {"the empty line", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\n\n"},
      {"a head not yet whole", "GET /api/App/Init HTTP/1.1\nHost: x\n"},
  };
  for (const Case& c : bare) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(c.head)) << c.what;
    const std::string reply = conn.receive(3);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << c.what << ": " << reply;
    EXPECT_TRUE(refusedWithEnvelope(reply)) << c.what;
  }
  // HTTP/1.0 needs no Host.
  RawConnection old(server->port());
  ASSERT_TRUE(old.send("GET /api/App/Init HTTP/1.0\r\n\r\n"));
  EXPECT_TRUE(old.receive(10).starts_with("HTTP/1.1 200"));
  // What HTTP/1.1 does allow, two requests on one connection: blanks and tabs around values, a
  // name in any case, a Host with a port, an empty Host, a zero length with leading zeros.
  RawConnection allowed(server->port());
  ASSERT_TRUE(allowed.send("GET /api/App/Init HTTP/1.1\r\nhost: 127.0.0.1:8080\r\ncontent-LENGTH: \t00 \t\r\n\r\n"
                           "GET /api/App/Init HTTP/1.1\r\nHost:\r\nX-Note:\tä\r\nConnection: close\r\n\r\n"));
  const std::string replies = allowed.receive(10);
  EXPECT_TRUE(replies.starts_with("HTTP/1.1 200")) << replies;
  EXPECT_NE(replies.find("HTTP/1.1 200", 1), std::string::npos) << replies;
}
