#pragma once
// A loopback HTTP proxy in front of a server (the demo server), for tests of what the app does
// when a reply is slow, lost or refused. Every request is forwarded as it comes, one connection per
// request, unless a rule for a path part in its URL says otherwise:
//   drop:   the request reaches the server and is acted on, but its reply is thrown away and the
//           app's connection closed: the reply lost after the server acted;
//   hold:   the reply is kept back until release() lets it go (or the proxy ends);
//   refuse: the request never reaches the server; the app's connection is closed at once;
//   gateway: the request reaches the server and is acted on, but the app is answered with a
//           gateway's status (502 or 504) instead of the server's reply, the next `times` times.
// A path part ending in "$" matches only where the URL's path ends ("/Exam/Submit$" is not
// "/Exam/SubmitQuestion"). A rule stays until forward() lifts it, except dropOnce(), which drops the
// next reply only. Only plain HTTP/1.1 with a Content-Length body is spoken.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DroppingProxy {
 public:
  // Forwards to 127.0.0.1:`serverPort`; listens on a free loopback port at once.
  explicit DroppingProxy(int serverPort);
  ~DroppingProxy();
  DroppingProxy(const DroppingProxy&) = delete;
  DroppingProxy& operator=(const DroppingProxy&) = delete;

  enum class Rule { Forward, Drop, DropOnce, Hold, Refuse, Gateway };
  // The rule for requests whose URL contains `pathPart` (the first matching rule wins).
  void drop(const std::string& pathPart) { setRule(pathPart, Rule::Drop); }
  // Drops the reply of the next request only; later ones are forwarded (a screen that asks the
  // same path again after the loss gets its answer).
  void dropOnce(const std::string& pathPart) { setRule(pathPart, Rule::DropOnce); }
  void hold(const std::string& pathPart) { setRule(pathPart, Rule::Hold); }
  void refuse(const std::string& pathPart) { setRule(pathPart, Rule::Refuse); }
  void forward(const std::string& pathPart) { setRule(pathPart, Rule::Forward); }
  // Answers the next `times` requests for `pathPart` with `status` (502 Bad Gateway, 504 Gateway
  // Timeout) after the server has acted on them; later ones are forwarded.
  void gateway(const std::string& pathPart, int status, int times = 1);
  // Lets the oldest reply held for `pathPart` go to the app; false when none is held.
  bool release(const std::string& pathPart);
  // Closes the app's connection of the oldest reply held for `pathPart` without it: the request
  // was acted on, its reply lost. False when none is held.
  bool cut(const std::string& pathPart);

  // How many requests whose URL contains `pathPart` the server has answered (held and dropped
  // replies included; refused requests not).
  std::size_t answered(const std::string& pathPart) const;
  // The value of header `name` in every request whose URL contains `pathPart`, in the order they
  // came ("" where it was not sent); refused requests too.
  std::vector<std::string> headerSent(const std::string& pathPart, const std::string& name) const;
  // How many replies to `pathPart` are held now.
  std::size_t holding(const std::string& pathPart) const;

  int port() const { return port_; }
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // Points the app's web API settings at the proxy.
  void pointAppAtIt() const;

 private:
  struct Held {
    std::string target;
    std::size_t ticket = 0;
  };
  void setRule(const std::string& pathPart, Rule rule);
  Rule ruleFor(const std::string& target) const;
  void acceptLoop();
  void serve(int client);

  int serverPort_;
  int listenFd_ = -1;
  int port_ = 0;
  bool stopping_ = false;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::pair<std::string, Rule>> rules_;
  struct GatewayAnswers {
    int status = 502;
    int left = 0;
  };
  std::map<std::string, GatewayAnswers> gateways_;  // by path part, for Rule::Gateway
  std::vector<std::string> answered_;  // the targets answered by the server, in order
  // Every request received: its target and its header lines, names in lower case.
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> received_;
  std::vector<Held> held_;
  std::size_t nextTicket_ = 0;
  std::vector<std::size_t> cut_;  // tickets of held replies cut
  std::vector<std::thread> workers_;
};
