/*
 * Builds requests from the client's headers, time-out and encoding, runs them on transport
 * workers, and returns results to blocks on the main queue. send applies the global hooks,
 * snapshots the response settings, and enqueues exchange. exchange checks the URL, performs the
 * transfer and validates the reply. Changing the client afterwards does not affect requests
 * already sent. sendSynchronously runs the same steps on the calling thread. dataWithContentsOfURL
 * skips the hooks and follows redirects. One mutex guards the hook list and its id counter.
 */
#include "HTTPClient.h"

#include <mutex>

#include "HTTPTransport.h"
#include "NSURL.h"
#include "foundation/NSRunLoop.h"

namespace {
std::mutex hooksMutex;
std::vector<std::pair<HTTPClient::HookId, HTTPClient::RequestHook>>& hooks() {
  static auto* list = new std::vector<std::pair<HTTPClient::HookId, HTTPClient::RequestHook>>();
  return *list;
}
HTTPClient::HookId nextHookId = 1;

// Only URLs that parse, use http or https and have a host pass. An ftp URL, for example, becomes
// an InvalidURL error without touching the network.
bool isHTTPURL(const std::string& text) {
  auto url = NSURL::URLWithString(text);
  return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

HTTPError invalidURLError() {
  HTTPError error;
  error.kind = HTTPError::Kind::InvalidURL;
  error.localizedDescription = "unsupported or malformed URL";
  return error;
}
}  // namespace

std::shared_ptr<HTTPClient> HTTPClient::client() { return std::make_shared<HTTPClient>(Token{}); }

void HTTPClient::setValue(const std::string& value, const std::string& field) {
  // Names compare without case, so setting "accept" after "Accept" replaces the value but keeps
  // the first spelling.
  for (auto& [name, v] : headers_) {
    if (headerNameEquals(name, field)) {
      v = value;
      return;
    }
  }
  headers_.emplace_back(field, value);
}

std::optional<std::string> HTTPClient::valueForHTTPHeaderField(const std::string& field) const {
  for (const auto& [name, v] : headers_)
    if (headerNameEquals(name, field)) return v;
  return std::nullopt;
}

HTTPRequest HTTPClient::requestWithMethod(const std::string& method, const std::string& url,
                                          const Value& fields) const {
  HTTPRequest request = HTTPRequestSerializer::requestWithMethod(method, url, fields, postEncoding);
  request.timeoutInterval = timeoutInterval;
  // Client headers are applied after the serializer's, so a client Content-Type replaces the one
  // the serializer chose.
  for (const auto& [name, value] : headers_) request.setValue(value, name);
  return request;
}

void HTTPClient::GET(const std::string& url, const Value& fields, Success success, Failure failure) {
  send(requestWithMethod("GET", url, fields), std::move(success), std::move(failure));
}

void HTTPClient::POST(const std::string& url, const Value& fields, Success success, Failure failure) {
  send(requestWithMethod("POST", url, fields), std::move(success), std::move(failure));
}

// The copy means the worker never reads client fields that the main thread may change later.
HTTPClient::Settings HTTPClient::snapshot() const { return Settings{responseMode, acceptableContentTypes, securityPolicy}; }

HTTPClient::Result HTTPClient::exchange(const HTTPRequest& request, const Settings& settings) {
  Result result;
  if (!isHTTPURL(request.URL)) {
    result.error = invalidURLError();
    return result;
  }
  auto sent = HTTPTransport::perform(request, settings.policy, HTTPTransport::Options{});
  if (sent.error) {
    result.error = std::move(sent.error);
    return result;
  }
  result.response = std::move(sent.response);
  Value decoded;
  // A reply that arrived can still fail validation on status, type or decoding. The result then
  // carries both the response and the error.
  if (auto error = HTTPResponseSerializer::validate(settings.mode, settings.types, *result.response, decoded))
    result.error = std::move(error);
  else
    result.responseObject = std::move(decoded);
  return result;
}

void HTTPClient::send(HTTPRequest request, Success success, Failure failure) {
  applyRequestHooks(request);
  // The client stays alive until its blocks have run, as a request keeps its sender.
  auto self = shared_from_this();
  HTTPTransport::enqueue([self, request = std::move(request), settings = snapshot(), success = std::move(success),
                          failure = std::move(failure)]() mutable {
    auto result = exchange(request, settings);
    dispatch_async_main([self, result = std::move(result), success = std::move(success),
                         failure = std::move(failure)]() {
      // On the main queue, at most one block runs: failure when an error is set, otherwise
      // success.
      if (result.error) {
        if (failure) failure(*result.error);
      } else if (success) {
        success(*result.response, result.responseObject);
      }
    });
  });
}

HTTPClient::Result HTTPClient::sendSynchronously(HTTPRequest request) const {
  applyRequestHooks(request);
  return exchange(request, snapshot());
}

std::optional<std::string> HTTPClient::dataWithContentsOfURL(const std::string& url, double timeout) {
  if (!isHTTPURL(url)) return std::nullopt;
  HTTPRequest request;
  request.URL = url;
  request.timeoutInterval = timeout;
  HTTPTransport::Options options;
  options.followRedirects = true;
  auto sent = HTTPTransport::perform(request, HTTPSecurityPolicy::defaultPolicy(), options);
  // A transport error, a missing response or any status outside 200–299, such as 304 or 404, gives
  // nullopt.
  if (sent.error || !sent.response || sent.response->statusCode < 200 || sent.response->statusCode > 299)
    return std::nullopt;
  return std::move(sent.response->body);
}

HTTPClient::HookId HTTPClient::addRequestHook(RequestHook hook) {
  std::lock_guard<std::mutex> lock(hooksMutex);
  // Ids start at 1 and only increase, so a removed id is never handed out again.
  HookId id = nextHookId++;
  hooks().emplace_back(id, std::move(hook));
  return id;
}

void HTTPClient::removeRequestHook(HookId id) {
  std::lock_guard<std::mutex> lock(hooksMutex);
  // Removing an unknown or already removed id does nothing.
  std::erase_if(hooks(), [id](const auto& entry) { return entry.first == id; });
}

void HTTPClient::applyRequestHooks(HTTPRequest& request) {
  // Hooks are copied under the lock and run after it is released. A hook may therefore add or
  // remove hooks without deadlock, and those changes apply from the next request.
  std::vector<RequestHook> current;
  {
    std::lock_guard<std::mutex> lock(hooksMutex);
    for (const auto& [id, hook] : hooks()) current.push_back(hook);
  }
  for (const auto& hook : current)
    if (hook) hook(request);
}
