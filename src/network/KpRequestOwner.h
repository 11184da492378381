#pragma once
// Who a reply belongs to. Every request a screen (or a service such as the account-edit queue)
// starts is started through the owner it keeps as a member, for a purpose named by the caller
// ("list", "save", "push week"):
//
//     auto ticket = requests_.start("list");
//     KpNetwork::GETWithURL(path, fields, ticket.guard([weak](const Value& reply) { ... }));
//
// The guarded block runs only while the ticket is live: (a) its owner is still alive and has not
// dropped it, (b) no newer request of the same purpose was started by that owner, and (c) the
// user session it was started in is still the current one (a log-in or a log-out begins a new
// session). A stale reply is simply not handed on: what a write did on the server stands, only
// what its reply would do to screens and stored state is dropped.
//
// A purpose is on its way from `start` until its newest request has come back in any way: a
// guarded block ran (live or not), or the request's blocks were released without running (a
// request whose failure has no block of its own). So a control that must not start twice asks
// `onItsWay(purpose)`, and a request that fails without a word never leaves it stuck.
//
// Model: a weak-pointer factory whose pointers are invalidated when its owner starts over, and a
// network reply aborted with the object that asked for it. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class KpRequestOwner;

class KpRequestTicket {
 public:
  // A ticket of nobody: never live, never on its way.
  KpRequestTicket() = default;

  // Whether a reply of this request may still act (owner alive and not dropped, newest of its
  // purpose, same user session).
  bool live() const;
  // The block, to run only while the ticket is live; the request counts as back (no longer on its
  // way) before the block runs, so the block may start its purpose again.
  template <class Block>
  auto guard(Block block) const {
    return [request = request_, block = std::move(block)](auto&&... args) {
      if (!request) return;
      request->back = true;
      if (KpRequestTicket(request).live()) block(std::forward<decltype(args)>(args)...);
    };
  }
  // Marks the request back without running anything (a caller that handles its reply itself).
  void finish() const;

 private:
  friend class KpRequestOwner;
  struct Purpose;
  struct Request {
    std::weak_ptr<Purpose> purpose;
    std::uint64_t serial = 0;
    std::uint64_t session = 0;
    bool back = false;
  };
  explicit KpRequestTicket(std::shared_ptr<Request> request) : request_(std::move(request)) {}
  std::shared_ptr<Request> request_;
};

struct KpRequestTicket::Purpose {
  std::uint64_t newest = 0;
  std::weak_ptr<Request> onItsWay;
};

class KpRequestOwner {
 public:
  KpRequestOwner() = default;
  // An owner is a member of what it guards: copying it would share nothing sensible.
  KpRequestOwner(const KpRequestOwner&) = delete;
  KpRequestOwner& operator=(const KpRequestOwner&) = delete;
  // Every ticket of this owner goes stale with it.
  ~KpRequestOwner() = default;

  // A new request for `purpose`: every older ticket of that purpose goes stale.
  KpRequestTicket start(const std::string& purpose);
  // Whether the newest request of `purpose`, started in the current session, has not come back.
  bool onItsWay(const std::string& purpose) const;
  // Whether any purpose is on its way.
  bool anyOnItsWay() const;
  // Every ticket of `purpose` goes stale (the screen that would show its reply was left).
  void drop(const std::string& purpose);
  // Every ticket goes stale (the owner starts over).
  void dropAll();

  // The user session: a log-in that succeeds and a log-out each begin a new one, and every
  // ticket started before goes stale, whoever owns it. Listeners of "KpUserSessionChanged" are
  // told (queues holding the old user's work empty themselves).
  static std::uint64_t session();
  static void beginSession();

 private:
  std::map<std::string, std::shared_ptr<KpRequestTicket::Purpose>> purposes_;
};
