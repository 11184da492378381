// How the demo server shares its connections between client addresses when its open-file limit
// leaves room for few, and how a refusal that ends a connection ends it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/DemoServer.h"
#include "support/TestEnv.h"

namespace {

const std::string kInit = "GET /api/App/Init HTTP/1.1\r\nHost: x\r\n\r\n";
// A head cut short: the rest is "st: x\r\n\r\n".
const std::string kBegunHead = "GET /api/App/Init HTTP/1.1\r\nHo";

// A connection to the server from a loopback address of its own choosing.
class Peer {
 public:
  // `receiveBuffer` > 0: the socket's receive buffer, as small as the system allows it, so that a
  // peer that does not read fills its window soon.
  Peer(int port, const std::string& source, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << source;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << source;
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // False once the server has closed the connection.
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // One reply, head and body ("" when the server closes the connection first); the connection
  // stays open. Waits at most 20 s of silence, a bound and not a measured time.
  std::string reply() {
    for (;;) {
      const std::size_t end = received_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const std::size_t whole = end + 4 + contentLength(received_.substr(0, end));
        if (received_.size() >= whole) {
          std::string out = received_.substr(0, whole);
          received_.erase(0, whole);
          return out;
        }
      }
      if (!read()) return std::exchange(received_, "");
    }
  }

  // All the server sends until it closes the connection (or 20 s of silence).
  std::string rest() {
    while (read()) {
    }
    return std::exchange(received_, "");
  }

  bool closedByServer() const { return closed_; }

 private:
  static std::size_t contentLength(const std::string& head) {
    const std::size_t at = head.find("\r\nContent-Length: ");
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + 18));
  }

  bool read() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return false;
    char buf[16384];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string received_;
  bool closed_ = false;
};

bool answered(const std::string& reply) { return reply.rfind("HTTP/1.1 200", 0) == 0; }

// The server under an open-file limit that leaves room for 50 connections in all (a quarter of
// 200), far fewer than one address may hold (192).
class ConnectionShare : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    ASSERT_GE(own.rlim_cur, 512u);
    server = std::make_unique<DemoServer>();
    server->restartWithOpenFiles(200, 200);
    ASSERT_GT(server->port(), 0);
  }

  std::vector<std::unique_ptr<Peer>> open(int count, const std::string& source, const std::string& sent) {
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < count; ++i) {
      peers.push_back(std::make_unique<Peer>(server->port(), source));
      EXPECT_TRUE(peers.back()->send(sent));
    }
    return peers;
  }

  // Connections that have had a request answered and stay open, waiting for the next.
  std::vector<std::unique_ptr<Peer>> keptAlive(int count, const std::string& source) {
    auto peers = open(count, source, kInit);
    for (auto& p : peers) EXPECT_TRUE(answered(p->reply())) << source;
    return peers;
  }

  std::unique_ptr<DemoServer> server;
};

TEST_F(ConnectionShare, HeadsLeftUnfinishedByTwoAddressesMakeRoomForAThird) {
  // 60 heads begun and never finished, 40 from one address and 20 from another, 11 past the
  // room; the first address opened one connection before them that has sent nothing yet.
  Peer firstOfMost(server->port(), "127.0.0.61");
  auto most = open(40, "127.0.0.61", kBegunHead);
  auto fewer = open(20, "127.0.0.62", kBegunHead);
  Peer third(server->port(), "127.0.0.63");
  ASSERT_TRUE(third.send("GET /api/App/Init HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  const std::string reply = third.reply();
  EXPECT_TRUE(answered(reply)) << reply.substr(0, 200);
  // The address holding fewer keeps all its connections.
  for (std::size_t i = 0; i < fewer.size(); ++i) {
    ASSERT_TRUE(fewer[i]->send("st: x\r\n\r\n"));
    const std::string r = fewer[i]->reply();
    EXPECT_TRUE(answered(r)) << i << ": " << r.substr(0, 200);
  }
  // The one holding the most gave up its oldest begun heads, not its latest, and not the
  // connection that had not had its chance to send a request.
  ASSERT_TRUE(firstOfMost.send(kInit));
  EXPECT_TRUE(answered(firstOfMost.reply()));
  most.front()->send("st: x\r\n\r\n");
  EXPECT_EQ(most.front()->rest(), "");
  EXPECT_TRUE(most.front()->closedByServer());
  ASSERT_TRUE(most.back()->send("st: x\r\n\r\n"));
  EXPECT_TRUE(answered(most.back()->reply()));
}

TEST_F(ConnectionShare, KeptAliveConnectionsPastTheRoomLeaveANewConnectionOfAThirdOpen) {
  // A third address opens a connection and has not sent its request yet: the connection the
  // longest without a byte. Two others then fill the room with connections kept alive between
  // requests, and the first of them opens ten more.
  Peer third(server->port(), "127.0.0.73");
  auto most = keptAlive(35, "127.0.0.71");
  auto fewer = keptAlive(14, "127.0.0.72");
  std::vector<std::unique_ptr<Peer>> more;
  for (int i = 0; i < 10; ++i) {
    // Refused while every connection of its address is still busy with its reply: it tries
    // again, as a phone would.
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto peer = std::make_unique<Peer>(server->port(), "127.0.0.71");
      ASSERT_TRUE(peer->send(kInit));
      const std::string r = peer->reply();
      if (answered(r)) {
        more.push_back(std::move(peer));
        break;
      }
      ASSERT_EQ(r.rfind("HTTP/1.1 503", 0), 0u) << r.substr(0, 200);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_EQ(more.size(), 10u);
  // The third's request is answered once it is sent, and so is every connection of the address
  // holding fewer; the room was made by the address holding the most.
  ASSERT_TRUE(third.send(kInit));
  EXPECT_TRUE(answered(third.reply()));
  for (std::size_t i = 0; i < fewer.size(); ++i) {
    ASSERT_TRUE(fewer[i]->send(kInit));
    EXPECT_TRUE(answered(fewer[i]->reply())) << i;
  }
  int closed = 0;
  for (auto& p : most) {
    p->send(kInit);
    if (p->reply().empty()) ++closed;
  }
  EXPECT_GT(closed, 0);
}

TEST_F(ConnectionShare, ARefusalThatEndsTheConnectionSaysSoAndIsTheLastReply) {
  const std::string bigForm = "Mobile=" + std::string(9000, '1');
  const std::string smallForm = "Mobile=" + std::string(8000, '1');
  const auto formPost = [](const std::string& form) {
    return "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
  };
  struct Case {
    std::string what, request, status;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"a url-encoded form over 8 kB", formPost(bigForm), "HTTP/1.1 413", true},
      {"a body of 9 MB, announced", "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nContent-Length: 9437184\r\n\r\n",
       "HTTP/1.1 413", true},
      {"a chunked body", "POST /api/Account/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
       "HTTP/1.1 411", true},
      {"a GET with a body", "GET /api/App/Init HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 400",
       true},
      {"a request line that does not parse", "Mobile=1 &UserName=x\r\n\r\n", "HTTP/1.1 400", true},
      {"a url-encoded form under 8 kB", formPost(smallForm), "HTTP/1.1 200", false},
  };
  for (const auto& c : cases) {
    Peer peer(server->port(), "127.0.0.1");
    // The next request follows at once, as a client that pipelines sends it.
    ASSERT_TRUE(peer.send(c.request + kInit)) << c.what;
    const std::string reply = peer.reply();
    const std::string head = reply.substr(0, reply.find("\r\n\r\n") + 2);
    EXPECT_EQ(head.rfind(c.status, 0), 0u) << c.what << ": " << head;
    EXPECT_NE(reply.find("\"success\":false"), std::string::npos) << c.what << ": " << reply;
    if (c.ends) {
      EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos) << c.what << ": " << head;
      EXPECT_EQ(head.find("Keep-Alive"), std::string::npos) << c.what << ": " << head;
      // Nothing more is answered, and the server ends the connection.
      EXPECT_EQ(peer.rest(), "") << c.what;
      EXPECT_TRUE(peer.closedByServer()) << c.what;
    } else {
      EXPECT_NE(head.find("\r\nKeep-Alive: "), std::string::npos) << c.what << ": " << head;
      EXPECT_TRUE(answered(peer.reply())) << c.what;
    }
  }
}

// Clients that never read their replies: six addresses each hold many connections, each with
// three requests for a lesson clip sent at once and never read. A client of a seventh address
// still gets its requests answered, at a rate of the order of when it is alone.
TEST(SlowReaders, ClientsThatNeverReadTheirRepliesLeaveOthersTheirShare) {
  // A sanitized server's replies stall for seconds while hundreds of workers copy the clip at
  // once, whatever their share: the share shows in an optimised server only.
#if defined(__SANITIZE_ADDRESS__)
  const std::string binary = DemoServer::optimisedBinary();
  if (binary.empty()) GTEST_SKIP() << "needs a kp-demo-api without the sanitizers: KP_DEMO_API_OPTIMISED";
#else
  const std::string binary;
#endif
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  own.rlim_cur = own.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &own);
  constexpr int kAddresses = 6, kPerAddress = 150;
  ASSERT_GE(own.rlim_cur, static_cast<rlim_t>(kAddresses * kPerAddress + 100));
  DemoServer server(true, false, {}, binary);
  ASSERT_GT(server.port(), 0);
  const std::string clip = "GET /media/video/clip1-360.mkv HTTP/1.1\r\nHost: x\r\n\r\n";  // 0.9 MB
  // Requests one client answered in turn within `seconds` (a window of counting, not a bound),
  // on a new connection whenever the server ends one (after its last request).
  const auto answeredWithin = [&](double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int count = 0;
    while (std::chrono::steady_clock::now() < end) {
      Peer peer(server.port(), "127.0.0.8");
      while (std::chrono::steady_clock::now() < end && peer.send(clip)) {
        const std::string reply = peer.reply();
        if (!answered(reply)) break;
        ++count;
        if (reply.find("\r\nConnection: close\r\n") != std::string::npos) break;
      }
      if (count == 0) break;
    }
    return count;
  };
  const int alone = answeredWithin(4);
  ASSERT_GT(alone, 0);
  std::vector<std::unique_ptr<Peer>> silent;
  for (int a = 0; a < kAddresses; ++a) {
    for (int i = 0; i < kPerAddress; ++i) {
      silent.push_back(std::make_unique<Peer>(server.port(), "127.0.0." + std::to_string(2 + a), 1024));
      EXPECT_TRUE(silent.back()->send(clip + clip + clip));
    }
  }
  // The server has taken their requests and is answering them.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const int crowded = answeredWithin(4);
  std::printf("clip requests answered in 4 s: alone %d, beside the silent clients %d\n", alone, crowded);
  // Without the share the seventh client got nothing answered (its first request waited past 20 s);
  // with it, about as many as alone. The bound leaves room for a machine busy with other tests.
  EXPECT_GE(crowded * 5, alone);
}

}  // namespace
