#include "HTTPTransport.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr std::size_t kWorkers = 6;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Name lookups and TLS sessions shared by every handle; libcurl asks for a lock per kind of data.
// Connections are not kept between exchanges: an idle kept-alive connection would hold a server's
// shutdown (and a test's end) for the server's whole keep-alive time.
class SharedCache {
 public:
  static CURLSH* handle() {
    static SharedCache* cache = new SharedCache();  // lives for the whole process
    return cache->share_;
  }

 private:
  SharedCache() {
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedCache::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedCache::unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<SharedCache*>(self)->mutexFor(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<SharedCache*>(self)->mutexFor(data).unlock(); }
  std::mutex& mutexFor(curl_lock_data data) {
    auto i = static_cast<std::size_t>(data);
    return mutexes_[i < kLocks ? i : 0];
  }
  static constexpr std::size_t kLocks = CURL_LOCK_DATA_LAST;
  std::mutex mutexes_[kLocks];
  CURLSH* share_ = nullptr;
};

class WorkerPool {
 public:
  static WorkerPool& shared() {
    static WorkerPool* pool = new WorkerPool();  // workers run for the whole process
    return *pool;
  }
  void enqueue(std::function<void()> work) {
    std::thread started;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(work));
      // A worker more only when every one there is busy: starting a thread costs the caller.
      if (idle_ < queue_.size() && ids_.size() < kWorkers) {
        started = std::thread([this] { run(); });
        ids_.push_back(started.get_id());
      }
    }
    if (started.joinable()) started.detach();
    cv_.notify_one();
  }
  bool isWorker() const {
    auto id = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& worker : ids_)
      if (worker == id) return true;
    return false;
  }

 private:
  // libcurl (and the TLS library under it) starts with the first exchange, on a worker: the
  // thread that asks for the first request does not wait for it. Workers start as the work
  // needs them, up to kWorkers, and run for the whole process.
  WorkerPool() = default;
  void run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++idle_;
        cv_.wait(lock, [this] { return !queue_.empty(); });
        --idle_;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread::id> ids_;
  std::size_t idle_ = 0;
};

struct Exchange {
  HTTPResponse response;
  std::size_t limit = 0;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  size_t n = size * count;
  if (ex->response.body.size() + n > ex->limit) {
    ex->tooLarge = true;
    return 0;  // aborts the transfer
  }
  ex->response.body.append(data, n);
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    ex->response.headers.clear();  // a new status line: an interim reply or a redirect went before
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    ex->response.headers.emplace_back(line.substr(0, colon), value);
  }
  return n;
}

HTTPError transportError(CURLcode code, const char* detail) {
  HTTPError error;
  error.kind = HTTPError::Kind::Transport;
  error.code = static_cast<int>(code);
  error.localizedDescription = (detail && *detail) ? detail : curl_easy_strerror(code);
  return error;
}


// Header lines go to the wire as they are: a line break in a name or value (a token from a reply,
// say) would start a header or a request of its own.
bool safeHeaderText(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }
}  // namespace

HTTPTransport::Result HTTPTransport::perform(const HTTPRequest& request, const HTTPSecurityPolicy& policy,
                                             const Options& options) {
  globalInit();
  Result result;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || name.find(':') != std::string::npos || !safeHeaderText(name) || !safeHeaderText(value)) {
      result.error = transportError(CURLE_BAD_FUNCTION_ARGUMENT, "a request header holds a line break or a bad name");
      return result;
    }
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = transportError(CURLE_FAILED_INIT, nullptr);
    return result;
  }
  Exchange ex;
  ex.limit = options.maxResponseBytes;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(curl, CURLOPT_SHARE, SharedCache::handle());
  curl_easy_setopt(curl, CURLOPT_URL, request.URL.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  long timeoutMs = request.timeoutInterval > 0 ? static_cast<long>(request.timeoutInterval * 1000) : 0;
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (policy.pinnedPublicKey) curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, policy.pinnedPublicKey->c_str());
  if (!policy.trustedCertificatesFile.empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, policy.trustedCertificatesFile.c_str());
  if (options.followRedirects) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }

  if (request.HTTPMethod == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.HTTPMethod == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    if (request.HTTPMethod != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.HTTPMethod.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.HTTPBody.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.HTTPBody.data());
  }

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headers = curl_slist_append(headers, line.c_str());
  }
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ex);

  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    ex.response.statusCode = status;
    ex.response.contentType = type ? type : "";
    ex.response.MIMEType = HTTPResponse::mimeTypeOf(ex.response.contentType);
    ex.response.URL = effective ? effective : request.URL;
    result.response = std::move(ex.response);
  } else if (ex.tooLarge) {
    HTTPError error;
    error.kind = HTTPError::Kind::TooLarge;
    error.localizedDescription = "the reply is larger than " + std::to_string(options.maxResponseBytes) + " bytes";
    result.error = std::move(error);
  } else {
    result.error = transportError(code, errbuf);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

void HTTPTransport::enqueue(std::function<void()> work) { WorkerPool::shared().enqueue(std::move(work)); }

bool HTTPTransport::isWorkerThread() { return WorkerPool::shared().isWorker(); }
