#include "KpNetwork.h"

#include <mutex>

#include "KpWriteSender.h"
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
  KpNetwork::installAccessTokenHeader();
  auto client = HTTPClient::client();
  client->securityPolicy = KpNetwork::customSecurityPolicy();
  return client;
}

void sendRequest(Method method, const std::string& path, const Value& fields, HTTPResponseSerializer::Mode mode,
                 HTTPClient::Success success, std::function<void(const HTTPError&)> failed) {
  auto client = makeClient();
  client->responseMode = mode;
  const std::string url = KpNetwork::getURLWithURL(path);
  const Value dict = KpNetwork::getDictionaryWithDictionary(fields);
  HTTPRequest request = client->requestWithMethod(method == Method::GET ? "GET" : "POST", url, dict);
  KpWriteSender::send(client, std::move(request), path, dict, std::move(success), std::move(failed));
}

void send(Method method, const std::string& path, const Value& fields, std::function<void(const Value&)> done,
          std::function<void(const HTTPError&)> failed) {
  sendRequest(method, path, fields, HTTPResponseSerializer::Mode::JSON,
              [done = std::move(done)](const HTTPResponse&, const Value& reply) { done(reply); }, std::move(failed));
}

// The same host and port as the web API (scheme-default ports filled in).
bool isAPIRequest(const std::string& requestURL) {
  auto target = NSURL::URLWithString(requestURL);
  auto api = NSURL::URLWithString(KpNetwork::baseURL());
  if (!target || !api) return false;
  auto port = [](const NSURL& u) { return u.port() >= 0 ? u.port() : (u.scheme() == "https" ? 443 : 80); };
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
  if (!primary.is_array()) return false;
  for (const auto& id : primary)
    if (id.is_string() && id.get<std::string>() == identifier) return true;
  return false;
}

Value KpNetwork::getDictionaryWithDictionary(const Value& fields) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  Value dict = Value::object();
  const Value userId = valueFor(defaults.objectForKey("KpuserInfo"), "UserId");
  dict["UserId"] = userId.is_null() ? Value("") : userId;
  if (const Value token = defaults.objectForKey("token"); !token.is_null()) dict["access_token"] = token;
  dict["sn"] = Device::identifierForVendor();
  dict["version"] = stringValue(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion"));
  dict["St"] = isPrimarySchoolEdition() ? "PS" : "MS";
  dict["VersionCode"] = "2";
  dict["platform"] = "iphone";
  dict["platformVersion"] = Device::systemVersion();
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
        if (fail) fail(nullptr, error.localizedDescription);
      });
}

void KpNetwork::GETTextWithURL(const std::string& path, const Value& fields,
                               std::function<void(const std::string&)> complite, FailBlock fail) {
  sendRequest(
      Method::GET, path, fields, HTTPResponseSerializer::Mode::Raw,
      [complite](const HTTPResponse& response, const Value&) {
        if (complite) complite(response.body);
      },
      [fail](const HTTPError& error) {
        NSLog("请求失败 ");
        if (fail) fail(nullptr, error.localizedDescription);
      });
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
        if (fail) fail(nullptr, error.localizedDescription);
      });
}

void KpNetwork::GETWeekWithURL(const std::string& path, CompliteBlock complite) {
  send(
      Method::GET, path, nullptr,
      [complite](const Value& reply) {
        if (complite) complite(reply);
      },
      [complite](const HTTPError&) {
        if (complite) complite(nullptr);
        NSLog("请求失败");
      });
}

void KpNetwork::getTest(const std::string& url) {
  auto client = makeClient();
  client->GET(
      url, nullptr, [](const HTTPResponse&, const Value& reply) { NSLog(describe(reply)); },
      [](const HTTPError&) { NSLog("请求失败"); });
}
