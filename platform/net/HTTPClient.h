#pragma once
// The asynchronous HTTP client: one object per request (or per service that owns one), settings
// for how fields are encoded and how replies are judged, and a global list of request hooks that
// see every request the process sends through a client. Exchanges run on the network workers;
// success and failure blocks run on the main queue. A block that is not given is not called.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HTTPError.h"
#include "HTTPRequest.h"
#include "HTTPRequestSerializer.h"
#include "HTTPResponse.h"
#include "HTTPResponseSerializer.h"
#include "HTTPSecurityPolicy.h"
#include "foundation/Value.h"

class HTTPClient : public std::enable_shared_from_this<HTTPClient> {
  struct Token {};

 public:
  using Success = std::function<void(const HTTPResponse& response, const Value& responseObject)>;
  using Failure = std::function<void(const HTTPError& error)>;
  using RequestHook = std::function<void(HTTPRequest& request)>;
  using HookId = std::uint64_t;

  explicit HTTPClient(Token) {}
  static std::shared_ptr<HTTPClient> client();

  // How POST fields are sent (GET fields always go in the query).
  HTTPRequestSerializer::Encoding postEncoding = HTTPRequestSerializer::Encoding::MultipartForm;
  // JSON: decode and judge the type; Raw: hand the body on (responseObject is null).
  HTTPResponseSerializer::Mode responseMode = HTTPResponseSerializer::Mode::JSON;
  std::set<std::string> acceptableContentTypes = HTTPResponseSerializer::JSONContentTypes();
  double timeoutInterval = 60;
  HTTPSecurityPolicy securityPolicy;

  // A header sent with every request of this client.
  void setValue(const std::string& value, const std::string& field);
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;

  // The request for a method, URL and fields, with this client's headers and time-out.
  HTTPRequest requestWithMethod(const std::string& method, const std::string& url, const Value& fields) const;

  void GET(const std::string& url, const Value& fields, Success success, Failure failure);
  void POST(const std::string& url, const Value& fields, Success success, Failure failure);
  // Runs the request hooks over `request` and sends it.
  void send(HTTPRequest request, Success success, Failure failure);

  // Blocking form of send() for background queues; never call it on the main thread.
  struct Result {
    std::optional<HTTPResponse> response;
    Value responseObject;
    std::optional<HTTPError> error;
  };
  Result sendSynchronously(HTTPRequest request) const;

  // The body of a URL, fetched on the calling thread (background queues only): any content type,
  // a 2xx status, redirects followed, no request hooks. nullopt on any failure.
  static std::optional<std::string> dataWithContentsOfURL(const std::string& url, double timeout = 60);

  // Request hooks run on the sending thread, in the order added, just before a request leaves.
  static HookId addRequestHook(RequestHook hook);
  static void removeRequestHook(HookId id);
  static void applyRequestHooks(HTTPRequest& request);

 private:
  struct Settings {
    HTTPResponseSerializer::Mode mode;
    std::set<std::string> types;
    HTTPSecurityPolicy policy;
  };
  Settings snapshot() const;
  static Result exchange(const HTTPRequest& request, const Settings& settings);

  std::vector<std::pair<std::string, std::string>> headers_;
};
