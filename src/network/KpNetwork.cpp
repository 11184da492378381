/*
 * Builds and sends web API requests. Each public method wraps the caller's blocks into an
 * Exchange, and sendRequest holds it back through KpAccessToken::whenReady until no token request
 * is on its way. When it goes, a fresh client is made with the token header hook and the pinned
 * policy, the common fields are merged with the caller's at that moment, and KpWriteSender sends
 * it. sendJSON adds one resend for paths that need a token before log-in, when the server refuses
 * the token. failureText turns every failure kind into the text the user sees.
 */
#include "KpNetwork.h"

#include <mutex>
#include <vector>

#include "KpWriteSender.h"
#include "network/KpAccessToken.h"
#include "foundation/Device.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "net/HTTPClient.h"
#include "net/NSURL.h"

namespace {
enum class Method { GET, POST };

std::shared_ptr<HTTPClient> makeClient() {
  // The hook must be in place before the first client sends; call_once makes every later call a
  // no-op.
  KpNetwork::installAccessTokenHeader();
  auto client = HTTPClient::client();
  client->securityPolicy = KpNetwork::customSecurityPolicy();
  return client;
}

// The reply `message` by which the server refuses the access token, compared by exact equality in
// sendJSON: a refusal worded any other way reaches the caller as an ordinary reply.
const char* const kTokenRefused = "访问令牌无效，请重新打开应用";

// Held by shared_ptr so that the closure whenReady may keep for later owns it until the request
// goes.
struct Exchange {
  Method method = Method::GET;
  std::string path;
  Value fields;
  HTTPResponseSerializer::Mode mode = HTTPResponseSerializer::Mode::JSON;
  std::vector<std::pair<std::string, std::string>> headers;
  HTTPClient::Success success;
  std::function<void(const HTTPError&)> failed;
};

// Sends once no token request is on its way (see KpAccessToken); the fields, the token among
// them, are read when it goes.
void sendRequest(std::shared_ptr<Exchange> exchange) {
  // Copied before the exchange is moved into the closure: the order in which call arguments are
  // evaluated is unspecified, so reading exchange->path here could read a moved-from object.
  const std::string path = exchange->path;
  KpAccessToken::whenReady(path, [exchange = std::move(exchange)] {
    // No token could be had because the server failed: say that, rather than send the request
    // to be refused for its missing token.
    if (KpAccessToken::isNeededBy(exchange->path) &&
        stringValue(NSUserDefaults::standardUserDefaults().objectForKey("token")).empty()) {
      // Set only when the last token request ended with an error status; after a transport failure
      // it is empty and the request goes without a token.
      if (auto fault = KpAccessToken::serverFault()) {
        if (exchange->failed) exchange->failed(*fault);
        return;
      }
    }
    auto client = makeClient();
    client->responseMode = exchange->mode;
    // The URL and fields are built only now, so a token that the request this one waited for has
    // just stored goes with it.
    const std::string url = KpNetwork::getURLWithURL(exchange->path);
    const Value dict = KpNetwork::getDictionaryWithDictionary(exchange->fields);
    HTTPRequest request =
        client->requestWithMethod(exchange->method == Method::GET ? "GET" : "POST", url, dict);
    for (const auto& [name, value] : exchange->headers) request.setValue(value, name);
    KpWriteSender::send(client, std::move(request), exchange->path, dict, exchange->success, exchange->failed);
  });
}

// A JSON exchange. A request that needs a token before any log-in and is refused for its token
// (one the server no longer knows) asks for a fresh token and goes once more.
void sendJSON(Method method, const std::string& path, const Value& fields,
              std::vector<std::pair<std::string, std::string>> headers, HTTPClient::Success done,
              std::function<void(const HTTPError&)> failed, bool mayAskAgain = true) {
  auto exchange = std::make_shared<Exchange>();
  exchange->method = method;
  exchange->path = path;
  exchange->fields = fields;
  exchange->headers = headers;
  exchange->failed = failed;
  // Only paths that need a token before log-in get the wrapper. It captures everything by value,
  // because a resend builds a new Exchange from scratch.
  if (mayAskAgain && KpAccessToken::isNeededBy(path)) {
    exchange->success = [method, path, fields, headers, done, failed](const HTTPResponse& response,
                                                                       const Value& reply) {
      // For example, a refused login: the token is removed and the request is sent again with
      // mayAskAgain false. whenReady then finds no token stored, asks for one and sends
      // afterwards; a second refusal reaches `done` as it came, so the resend cannot loop.
      if (stringValue(valueFor(reply, "message")) == kTokenRefused) {
        NSUserDefaults::standardUserDefaults().removeObjectForKey("token");
        sendJSON(method, path, fields, headers, done, failed, false);
        return;
      }
      if (done) done(response, reply);
    };
  } else {
    exchange->success = std::move(done);
  }
  sendRequest(std::move(exchange));
}

// Adapts a block that wants only the reply; no extra headers.
void send(Method method, const std::string& path, const Value& fields, std::function<void(const Value&)> done,
          std::function<void(const HTTPError&)> failed) {
  sendJSON(
      method, path, fields, {}, [done = std::move(done)](const HTTPResponse&, const Value& reply) { done(reply); },
      std::move(failed));
}

// The same host and port as the web API (scheme-default ports filled in).
bool isAPIRequest(const std::string& requestURL) {
  auto target = NSURL::URLWithString(requestURL);
  auto api = NSURL::URLWithString(KpNetwork::baseURL());
  if (!target || !api) return false;
  auto port = [](const NSURL& u) { return u.port() >= 0 ? u.port() : (u.scheme() == "https" ? 443 : 80); };
  // The scheme, host and port must all match; the path is not compared.
  return target->scheme() == api->scheme() && target->host() == api->host() && port(*target) == port(*api);
}
}  // namespace

std::string KpNetwork::baseURL() {
  auto& settings = Settings::shared();
  return settings.string("api.scheme", "http") + "://" + settings.string("api.host") + "/api";
}

std::string KpNetwork::getURLWithURL(const std::string& path) { return baseURL() + path; }

bool KpNetwork::isPrimarySchoolEdition() {
  const std::string identifier = NSBundle::mainBundle().bundleIdentifier();
  const Value primary = Settings::shared().value("bundle.primarySchoolIdentifiers");
  // A missing or non-array setting means the middle-school edition.
  if (!primary.is_array()) return false;
  for (const auto& id : primary)
    if (id.is_string() && id.get<std::string>() == identifier) return true;
  return false;
}

Value KpNetwork::getDictionaryWithDictionary(const Value& fields) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  Value dict = Value::object();
  const Value userId = valueFor(defaults.objectForKey("KpuserInfo"), "UserId");
  // With no stored user record, UserId is sent as an empty string, so the field is always present.
  dict["UserId"] = userId.is_null() ? Value("") : userId;
  // access_token goes as a field only while a token is stored.
  if (const Value token = defaults.objectForKey("token"); !token.is_null()) dict["access_token"] = token;
  dict["sn"] = Device::identifierForVendor();
  dict["version"] = stringValue(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion"));
  dict["St"] = isPrimarySchoolEdition() ? "PS" : "MS";
  dict["VersionCode"] = "2";
  dict["platform"] = "iphone";
  dict["platformVersion"] = Device::systemVersion();
  // The caller's fields go on last and replace common ones; a fields value that is not an object
  // (null, say) adds nothing.
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) dict[key] = value;
  return dict;
}

HTTPSecurityPolicy KpNetwork::customSecurityPolicy() {
  return HTTPSecurityPolicy::policyPinningCertificateAtPath(NSBundle::mainBundle().pathForResource("vantel", "cer"));
}

void KpNetwork::installAccessTokenHeader() {
  static std::once_flag once;
  std::call_once(once, [] {
    HTTPClient::addRequestHook([](HTTPRequest& request) {
      // The token goes to the web API only, never to another host the app fetches from.
      if (!isAPIRequest(request.URL)) return;
      const Value token = NSUserDefaults::standardUserDefaults().objectForKey("token");
      const std::string text = stringValue(token);
      // An empty or missing token adds no header.
      if (!text.empty()) request.setValue(text, "access_token");
    });
  });
}

void KpNetwork::GETWithURL(const std::string& path, const Value& fields, CompliteBlock complite) {
  send(
      Method::GET, path, fields,
      [complite](const Value& reply) {
        if (complite) complite(reply);
      },
      [](const HTTPError&) { NSLog("请求失败 "); });
}

void KpNetwork::GETWithURL(const std::string& path, const Value& fields, CompliteBlock complite, FailBlock fail) {
  send(
      Method::GET, path, fields,
      [complite](const Value& reply) {
        if (complite) complite(reply);
      },
      [fail](const HTTPError& error) {
        NSLog("请求失败 ");
        // The reply argument of a FailBlock is always null.
        if (fail) fail(nullptr, failureText(error));
      });
}

void KpNetwork::GETTextWithURL(const std::string& path, const Value& fields,
                               std::function<void(const std::string&)> complite, FailBlock fail) {
  auto exchange = std::make_shared<Exchange>();
  exchange->path = path;
  exchange->fields = fields;
  // Raw mode hands over the body as text and ignores the decoded value. Built here rather than
  // through sendJSON, so this request never gets the token-refused resend.
  exchange->mode = HTTPResponseSerializer::Mode::Raw;
  exchange->success = [complite](const HTTPResponse& response, const Value&) {
    if (complite) complite(response.body);
  };
  exchange->failed = [fail](const HTTPError& error) {
    NSLog("请求失败 ");
    if (fail) fail(nullptr, failureText(error));
  };
  sendRequest(std::move(exchange));
}

void KpNetwork::POSTWithURL(const std::string& path, const Value& fields, CompliteBlock complistBlock) {
  send(
      Method::POST, path, fields,
      [complistBlock](const Value& reply) {
        if (complistBlock) complistBlock(reply);
      },
      [](const HTTPError& error) { NSLog("post请求失败 " + error.description()); });
}

void KpNetwork::POSTWithURL(const std::string& path, const Value& fields, CompliteBlock complistBlock,
                            FailBlock fail) {
  send(
      Method::POST, path, fields,
      [complistBlock](const Value& reply) {
        if (complistBlock) complistBlock(reply);
      },
      [fail](const HTTPError& error) {
        if (fail) fail(nullptr, failureText(error));
      });
}

void KpNetwork::POSTWithHeaders(const std::string& path, const Value& fields, const Headers& headers,
                                ResponseBlock complite, FailBlock fail) {
  sendJSON(
      Method::POST, path, fields, headers,
      [complite](const HTTPResponse& response, const Value& reply) {
        if (complite) complite(reply, response);
      },
      [complite, fail](const HTTPError& error) {
        // Only a 412 whose body parses as a JSON object is treated as a reply; any other status or
        // body goes to `fail`.
        if (error.kind == HTTPError::Kind::BadStatus && error.response && error.statusCode() == 412) {
          if (auto reply = parseJSON(error.response->body); reply && reply->is_object()) {
            if (complite) complite(*reply, *error.response);
            return;
          }
        }
        if (fail) fail(nullptr, failureText(error));
      });
}

std::string KpNetwork::failureText(const HTTPError& error) {
  switch (error.kind) {
    case HTTPError::Kind::Transport:
      if (error.isCertificateFailure()) return "无法安全连接服务器，请稍后重试";
      if (error.isTimeout()) return "网络请求超时，请稍后重试";
      return "网络连接失败，请检查网络后重试";
    case HTTPError::Kind::BadStatus:
      return "服务器繁忙，请稍候重试";
    case HTTPError::Kind::UnacceptableContentType:
    case HTTPError::Kind::CannotDecode:
    case HTTPError::Kind::TooLarge:
      return "服务器返回的数据无法识别，请稍后重试";
    case HTTPError::Kind::InvalidURL:
      // InvalidURL leaves the switch and takes the final return.
      break;
  }
  return "请求地址无效";
}

void KpNetwork::GETWeekWithURL(const std::string& path, CompliteBlock complite) {
  // Null fields add nothing, so only the common fields go.
  send(
      Method::GET, path, nullptr,
      [complite](const Value& reply) {
        if (complite) complite(reply);
      },
      [complite](const HTTPError&) {
        // On failure the caller's block runs with a null reply, so it must tell a null reply from
        // a real one.
        if (complite) complite(nullptr);
        NSLog("请求失败");
      });
}

void KpNetwork::getTest(const std::string& url) {
  // Uses a client with the header hook and pinning, but no common fields, no wait for a token
  // request and no KpWriteSender.
  auto client = makeClient();
  client->GET(
      url, nullptr, [](const HTTPResponse&, const Value& reply) { NSLog(describe(reply)); },
      [](const HTTPError&) { NSLog("请求失败"); });
}
