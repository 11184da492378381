/*
 * Classifies a request as a write by its method and API path. A write gets a key, is counted and
 * goes to attempt, which resends after no reply through a timer thread that posts each resend back
 * to the main thread. keptKeys maps the sent text (user, method, path, fields) to the key of a
 * write that ended without a reply, so send can give that key to the same write again. Both reply
 * paths of attempt remove an entry that still holds their own key. onTheirWay rises once per keyed
 * send and falls once at its reply or last failure.
 */
#include "network/KpWriteSender.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "crypto/SecureRandom.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"

namespace {
constexpr int kResends = 3;
constexpr double kFirstWait = 0.5;     // then doubled: 0.5, 1, 2 s
constexpr double kKeptFor = 10 * 60;  // seconds a key without a reply is kept

// Matched exactly against the result of apiPath, so the scheme, the host, a leading "/api" and the
// query never affect the match.
const std::set<std::string>& postWrites() {
  static const std::set<std::string> paths{
      "/Account/Register", "/User/FindPwd", "/User/Update", "/User/UpdateAvatar", "/User/UpdateMobile",
      "/User/BindReferences", "/Feedback/SubmitFeedback", "/TextBook/CreateMyTextBook",
      "/TextBook/DeleteMyTextBook", "/TextBook/SaveMyTextBookSort", "/Student/StudentJoinClass",
      "/Student/DropOutClass", "/Teacher/CreateClass", "/Teacher/DissolutionClass", "/Teacher/RemvoeStudent",
      "/Teacher/SaveClassTask", "/Teacher/SaveClassTextBookStartWeek",
      "/Examination/SubmitStudentExaminationQuestion", "/Examination/SubmitStudentExamination"};
  return paths;
}

// GETs that change what the server holds, keyed and resent like the POST writes.
const std::set<std::string>& getWrites() {
  static const std::set<std::string> paths{"/SMS/Send", "/Sign/doSign", "/TextBook/TeachingTaskWeekUnlock",
                                           "/Freiarbeit/FreiarbeitUnLock", "/Video/VideoUnlock"};
  return paths;
}

// Runs blocks after real-time waits on one thread of its own, which lives for the process.
class Waits {
 public:
  // Allocated once and never deleted, so the `this` captured by the detached thread stays valid
  // for the whole process.
  static Waits& shared() {
    static auto* waits = new Waits();
    return *waits;
  }
  void after(double seconds, std::function<void()> block) {
    const auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A multimap, so two blocks due at the same instant are both kept and run in the order they
      // were added.
      due_.emplace(due, std::move(block));
    }
    // Wakes run so it can shorten its wait when the new block is due before the one it sleeps for.
    cv_.notify_one();
  }

 private:
  Waits() {
    std::thread([this] { run(); }).detach();
  }
  [[noreturn]] void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (due_.empty()) {
        // Both this wait and the timed one below can end early or spuriously; the loop checks the
        // first due time again each time.
        cv_.wait(lock);
        continue;
      }
      const auto first = due_.begin()->first;
      if (std::chrono::steady_clock::now() < first) {
        cv_.wait_until(lock, first);
        continue;
      }
      auto block = std::move(due_.begin()->second);
      due_.erase(due_.begin());
      // Unlocked while the block runs, so the block and other threads can call after() without
      // waiting.
      lock.unlock();
      block();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due_;
};

// The keys of writes that ended without a reply, by what was sent. Used on the main thread.
struct KeptKey {
  std::string key;
  double until = 0;
};
std::map<std::string, KeptKey>& keptKeys() {
  static auto* keys = new std::map<std::string, KeptKey>();
  return *keys;
}

// Puts the user into the match text, so the same fields sent under two users never share a key.
std::string loggedInUser() {
  const Value info = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  return stringValue(valueFor(info, "UserId"));
}

// Changed only when a keyed write starts and when it finally ends; a resend leaves it unchanged.
std::atomic<int> onTheirWay{0};

struct Write {
  std::shared_ptr<HTTPClient> client;
  HTTPRequest request;
  std::string sent;  // user, method, path and fields: what a retry must match
  std::string key;
  int resends = 0;
  HTTPClient::Success success;
  HTTPClient::Failure failure;
};

void attempt(const std::shared_ptr<Write>& write) {
  write->client->send(
      write->request,
      [write](const HTTPResponse& response, const Value& reply) {
        // A reply, whatever it says: the same content sent again is a new write.
        auto& kept = keptKeys();
        // Erased only while the entry still holds this write's key, so a key that a newer write of
        // the same content stored stays.
        if (auto it = kept.find(write->sent); it != kept.end() && it->second.key == write->key) kept.erase(it);
        --onTheirWay;
        if (write->success) write->success(response, reply);
      },
      [write](const HTTPError& error) {
        const bool noReply = KpWriteSender::isNoReply(error);
        if (noReply && write->resends < kResends) {
          // Example: resends 0, 1 and 2 give waits of 0.5, 1 and 2 s. At 3 the failure falls
          // through to the code below.
          const double wait = kFirstWait * (1 << write->resends);
          ++write->resends;
          // The timer thread only posts the resend to the main thread, where keptKeys is used.
          Waits::shared().after(wait, [write] { dispatch_async_main([write] { attempt(write); }); });
          return;
        }
        auto& kept = keptKeys();
        // A caller's own key has sent cleared and is never stored. Any other failure is not "no
        // reply", so the key is forgotten like after a reply.
        if (noReply && !write->sent.empty()) {
          kept[write->sent] = KeptKey{write->key, NSRunLoop::main().now() + kKeptFor};
        } else if (auto it = kept.find(write->sent); it != kept.end() && it->second.key == write->key) {
          kept.erase(it);
        }
        // Reached only once resends stop, so a write counts as on its way through all of its
        // waits.
        --onTheirWay;
        if (write->failure) write->failure(error);
      });
}
}  // namespace

std::string KpWriteSender::apiPath(std::string path) {
  path = path.substr(0, path.find_first_of("?#"));
  if (const auto scheme = path.find("://"); scheme != std::string::npos) {
    const auto slash = path.find('/', scheme + 3);
    path = slash == std::string::npos ? "/" : path.substr(slash);
  }
  // Only the four characters "/api" are erased, so "/api/X" keeps its slash as "/X". A bare "/api"
  // without a slash after it stays as it is.
  if (path.rfind("/api/", 0) == 0) path.erase(0, 4);
  return path;
}

bool KpWriteSender::isWrite(const std::string& method, const std::string& path) {
  const std::string p = apiPath(path);
  if (method == "POST") return postWrites().count(p) > 0;
  if (method == "GET") return getWrites().count(p) > 0;
  return false;
}

std::string KpWriteSender::makeKey() { return SecureRandom::hexToken(16); }

int KpWriteSender::writesOnTheirWay() { return onTheirWay.load(); }

bool KpWriteSender::isNoReply(const HTTPError& error) {
  // A certificate failure counts as an answer, not as no reply, so it is never resent.
  if (error.kind == HTTPError::Kind::Transport) return !error.isCertificateFailure();
  // A gateway's 502 and 504 say that the server behind it did not answer in time: it may have acted.
  if (error.kind != HTTPError::Kind::BadStatus) return false;
  const long status = error.statusCode();
  return status == 502 || status == 503 || status == 504;
}

void KpWriteSender::send(const std::shared_ptr<HTTPClient>& client, HTTPRequest request, const std::string& path,
                         const Value& fields, HTTPClient::Success success, HTTPClient::Failure failure) {
  if (!isWrite(request.HTTPMethod, path)) {
    client->send(std::move(request), std::move(success), std::move(failure));
    return;
  }
  // Fields that are not an object are matched as an empty object. The token is removed so that a
  // renewed token still matches the same write.
  Value what = fields.is_object() ? fields : Value::object();
  what.erase("access_token");
  auto write = std::make_shared<Write>();
  write->sent = loggedInUser() + '\n' + request.HTTPMethod + ' ' + apiPath(path) + '\n' + what.dump();

  auto& kept = keptKeys();
  const double now = NSRunLoop::main().now();
  // Expired entries go before the lookup, so a key older than ten minutes is never given out
  // again.
  std::erase_if(kept, [now](const auto& entry) { return entry.second.until <= now; });
  if (auto given = request.valueForHTTPHeaderField(kHeader); given && !given->empty()) {
    // The caller's own key: it is neither taken from nor left among the kept ones.
    write->key = *given;
    // An empty sent text keeps this write out of keptKeys in both reply paths.
    write->sent.clear();
  } else {
    const auto it = kept.find(write->sent);
    // The same user, method, path and fields within ten minutes of an unanswered write take its
    // key; otherwise a fresh one is made.
    write->key = it != kept.end() ? it->second.key : makeKey();
  }

  request.setValue(write->key, kHeader);
  write->client = client;
  write->request = std::move(request);
  write->success = std::move(success);
  write->failure = std::move(failure);
  // Counted before the first attempt, so writesOnTheirWay covers the whole exchange, resends
  // included.
  ++onTheirWay;
  attempt(write);
}
