#include "network/KpAccessToken.h"

#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpWriteSender.h"
#include "network/Kp_SeversRequset.h"

namespace {

// A request on its way longer than this has ended for us: its client gives up after 60 s, and a
// reply that never reached the main queue must not hold the app's requests for ever.
constexpr auto kGivenUpAfter = std::chrono::seconds(75);

// The token is the install's, not a user's, and its end must release the requests waiting for it
// whatever session they were sent in: so it keeps its own count rather than a request owner,
// whose tickets a log-in or log-out makes stale.
struct State {
  bool onItsWay = false;
  unsigned generation = 0;
  std::chrono::steady_clock::time_point startedAt;
  std::weak_ptr<Clock> startedUnder;  // the run loop's clock then
  std::vector<std::function<void()>> waiting;
  std::optional<HTTPError> serverFault;
};

State& state() {
  static auto* s = new State();
  return *s;
}

bool stillOnItsWay() {
  auto& s = state();
  // A request of a run loop started afresh since (a new clock) will not end in this one.
  const bool anotherRun = s.startedUnder.lock() != NSRunLoop::main().clock();
  if (s.onItsWay && (anotherRun || std::chrono::steady_clock::now() - s.startedAt > kGivenUpAfter)) {
    s.onItsWay = false;
    ++s.generation;
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    if (!anotherRun)
      for (auto& block : waiting) dispatch_async_main(std::move(block));
  }
  return s.onItsWay;
}

bool tokenStored() {
  return !stringValue(NSUserDefaults::standardUserDefaults().objectForKey("token")).empty();
}

// Whether a user is logged in: every request of theirs goes with the token.
bool loggedIn() {
  const Value info = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  return !stringValue(valueFor(info, "UserId")).empty();
}

void ended(unsigned generation) {
  auto& s = state();
  if (generation != s.generation) return;
  s.onItsWay = false;
  auto waiting = std::move(s.waiting);
  s.waiting.clear();
  for (auto& block : waiting)
    if (block) block();
}

}  // namespace

bool KpAccessToken::isNeededBy(const std::string& path) {
  static const std::set<std::string> paths{"/Account/Login", "/Account/OAuthLogin", "/Account/Register",
                                           "/SMS/Send",      "/User/FindPwd",       "/User/UpdateMobile"};
  return paths.count(KpWriteSender::apiPath(path)) > 0;
}

bool KpAccessToken::onItsWay() { return stillOnItsWay(); }

void KpAccessToken::request(std::function<void()> done) {
  auto& s = state();
  if (done) s.waiting.push_back(std::move(done));
  if (stillOnItsWay()) return;
  s.onItsWay = true;
  s.startedAt = std::chrono::steady_clock::now();
  s.startedUnder = NSRunLoop::main().clock();
  const unsigned generation = ++s.generation;
  Kp_SeversRequset::create()->requesetWithAccess_tokenAndsuccess(
      [generation](const Value&) {
        state().serverFault.reset();
        ended(generation);
      },
      [generation](const std::optional<HTTPError>& error) {
        if (error && error->kind == HTTPError::Kind::BadStatus)
          state().serverFault = error;
        else
          state().serverFault.reset();
        ended(generation);
      });
}

void KpAccessToken::whenReady(const std::string& path, std::function<void()> send) {
  // A request open to all (the start-up switch, the province list) goes at once.
  const bool needsOne = isNeededBy(path) || loggedIn();
  if (needsOne && stillOnItsWay()) {
    state().waiting.push_back(std::move(send));
    return;
  }
  if (isNeededBy(path) && !tokenStored()) {
    request(std::move(send));
    return;
  }
  send();
}

std::optional<HTTPError> KpAccessToken::serverFault() { return state().serverFault; }

void KpAccessToken::reset() {
  auto& s = state();
  s.serverFault.reset();
  s.onItsWay = false;
  ++s.generation;
  s.waiting.clear();
}
