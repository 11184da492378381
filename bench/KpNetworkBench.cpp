// GET round trip on loopback against the demo server: the web API client (request building,
// worker hop, JSON decoding, completion on the main queue) against a bare libcurl GET of the same
// URL, each with a fresh easy handle. The interleaved run reports both and their ratio. A GET
// succeeds with status 200 and a body (the client's: a decoded JSON object); a failure ends the
// run with an error instead of a figure.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DemoApiProcess.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "foundation/Log.h"
#include "net/HTTPClient.h"
#include "net/HTTPRequestSerializer.h"
#include "net/HTTPTransport.h"
#include "network/KpNetwork.h"

namespace {
// The demo server in a child process for the length of the run, or the one named by
// KP_BENCH_API ("127.0.0.1:8780").
class DemoApi {
 public:
  static DemoApi& shared() {
    static DemoApi api;
    return api;
  }
  const std::string& host() const { return host_; }
  ~DemoApi() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  DemoApi() {
    if (const char* given = std::getenv("KP_BENCH_API"); given && *given) {
      host_ = given;
      return;
    }
    auto [pid, host] = startDemoApiProcess();
    pid_ = pid;
    host_ = host;
  }
  int pid_ = -1;
  std::string host_;
};

bool setUp(benchmark::State& state) {
  const std::string& host = DemoApi::shared().host();
  if (host.empty()) {
    state.SkipWithError("no demo server (build kp-demo-api or set KP_BENCH_API)");
    return false;
  }
  NSRunLoop::main().adoptCurrentThread();
  Settings::shared().set("api.scheme", "http");
  Settings::shared().set("api.host", host);
  Log::shared().setEcho(false);
  return true;
}

const char* kPath = "/App/Init";

// The outcome is shared with the blocks: a reply that comes after the wait has given up must not
// write into a finished call's frame.
struct Outcome {
  bool done = false;
  bool ok = false;
};

bool kpGet() {
  auto out = std::make_shared<Outcome>();
  KpNetwork::GETWithURL(
      kPath, nullptr,
      [out](const Value& reply) {
        out->ok = reply.is_object();
        out->done = true;
      },
      [out](const Value&, const std::string&) { out->done = true; });
  NSRunLoop::main().runUntil([out] { return out->done; }, 10);
  return out->ok;
}

size_t sink(char* p, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(p, size * count);
  return size * count;
}

// The URL the client sends: base, path and the common fields as the query.
std::string sameURL() {
  return HTTPRequestSerializer::URLWithQuery(KpNetwork::getURLWithURL(kPath),
                                             HTTPRequestSerializer::queryString(KpNetwork::getDictionaryWithDictionary(nullptr)));
}

bool curlGet(const std::string& url) {
  std::string body;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &sink);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK && status == 200 && !body.empty();
}

void BM_KpNetworkGET(benchmark::State& state) {
  if (!setUp(state)) return;
  for (auto _ : state) {
    if (!kpGet()) {
      state.SkipWithError("request failed");
      break;
    }
  }
}
BENCHMARK(BM_KpNetworkGET)->UseRealTime();

void BM_BareCurlGET(benchmark::State& state) {
  if (!setUp(state)) return;
  const std::string url = sameURL();
  for (auto _ : state) {
    if (!curlGet(url)) {
      state.SkipWithError("request failed");
      break;
    }
  }
}
BENCHMARK(BM_BareCurlGET)->UseRealTime();

// The client's own exchange of the same request: on the calling thread, and on a network worker
// with the completion posted to the main queue (the two thread hand-offs, nothing else).
HTTPRequest sameRequest() {
  return HTTPClient::client()->requestWithMethod("GET", KpNetwork::getURLWithURL(kPath),
                                                 KpNetwork::getDictionaryWithDictionary(nullptr));
}

bool answered(const HTTPTransport::Result& result) {
  return !result.error && result.response && result.response->statusCode == 200 && !result.response->body.empty();
}

bool transportOnWorker(const HTTPRequest& request) {
  auto out = std::make_shared<Outcome>();
  HTTPTransport::enqueue([out, request] {
    const bool ok = answered(HTTPTransport::perform(request, HTTPSecurityPolicy(), HTTPTransport::Options{}));
    dispatch_async_main([out, ok] {
      out->ok = ok;
      out->done = true;
    });
  });
  NSRunLoop::main().runUntil([out] { return out->done; }, 10);
  return out->ok;
}

// All in turn, so that all see the same machine state; reports each mean and the ratio of the
// client to bare libcurl; any of the four requests failing stops the run with an error. transport_us against curl_us is the cost of the transport's own
// settings, worker_us against transport_us the cost of the two hand-offs.
void BM_GETRoundTripRatio(benchmark::State& state) {
  if (!setUp(state)) return;
  using clock = std::chrono::steady_clock;
  auto us = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); };
  const std::string url = sameURL();
  const HTTPRequest request = sameRequest();
  double kp = 0, bare = 0, transport = 0, worker = 0;
  bool failed = false;
  for (auto _ : state) {
    auto t0 = clock::now();
    const bool kpOk = kpGet();
    auto t1 = clock::now();
    const bool curlOk = curlGet(url);
    auto t2 = clock::now();
    const bool transportOk = answered(HTTPTransport::perform(request, HTTPSecurityPolicy(), HTTPTransport::Options{}));
    auto t3 = clock::now();
    const bool workerOk = transportOnWorker(request);
    auto t4 = clock::now();
    // A request that failed fast would flatter its side: the run reports no ratio at all.
    if (!kpOk || !curlOk || !transportOk || !workerOk) {
      state.SkipWithError(!kpOk ? "the client's GET failed" : !curlOk ? "the bare GET failed" : "the transport's GET failed");
      failed = true;
      break;
    }
    kp += us(t0, t1);
    bare += us(t1, t2);
    transport += us(t2, t3);
    worker += us(t3, t4);
  }
  if (failed) return;
  double n = static_cast<double>(state.iterations());
  state.counters["kp_us"] = kp / n;
  state.counters["curl_us"] = bare / n;
  state.counters["transport_us"] = transport / n;
  state.counters["worker_us"] = worker / n;
  state.counters["ratio"] = bare > 0 ? kp / bare : 0;
}
BENCHMARK(BM_GETRoundTripRatio)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
