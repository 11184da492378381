#pragma once
// The access token the app asks for when it has none: one request at a time, and the requests
// that need it wait for it. Those are the requests of a logged-in user and, before any log-in,
// the log-in, the registration, a code sent, a password reset and the binding. Sent while a token
// request is on its way, such a request waits until that one has ended (it would go without a
// token, or with the one being replaced); one that needs a token before any log-in asks for one
// first when none is stored. Whatever the token request's outcome, the waiting requests then go:
// a token that could not be had is the server's to refuse. A request open to all (the start-up
// switch, the province list) goes at once.
//
// Used on the main thread.
#include <functional>
#include <optional>
#include <string>

#include "net/HTTPError.h"

class KpAccessToken {
 public:
  // Whether a request to `path` ("/Account/Login") needs a token when nobody is logged in.
  static bool isNeededBy(const std::string& path);
  // Whether a token request is on its way.
  static bool onItsWay();
  // Asks for a token unless a request is on its way; `done` runs once that request has ended.
  static void request(std::function<void()> done = nullptr);
  // Runs `send` at once for a request that needs no token, or when no token request is on its
  // way and, for a path that needs one before any log-in, a token is stored; otherwise once the
  // request on its way (or one asked for now) has ended.
  static void whenReady(const std::string& path, std::function<void()> send);
  // How the last token request failed when the server answered it with an error status (a fault
  // of the server, such as a full disk); nullopt once a token request has had a reply. A request
  // that needs a token then fails with it instead of going without one: the server's refusal of
  // the missing token would tell the user to reopen the app, which mends nothing.
  static std::optional<HTTPError> serverFault();
  // Forgets a request on its way and the requests waiting for it (a fresh start of the app).
  static void reset();
};
