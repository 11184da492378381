/*
 * Wraps one lazily made HTTP client with the app's reply handling. GETs decode the raw body, log
 * it with its secrets replaced, store or remove the reply's token and toast a non-zero code, all
 * before the success block runs. The token request signs a timestamp and a random nonce with a
 * configured secret. When the server refuses a reused nonce, the request runs again through get's
 * onReusedNonce hook with one retry fewer. POSTs first fetch a token through Kp_CountTool, then go
 * out through KpWriteSender so that writes are keyed and resent. Every request captures
 * shared_from_this, so the instance lives until its blocks have run.
 */
#include "Kp_SeversRequset.h"

#include "KpNetwork.h"
#include "KpToast.h"
#include "Kp_CountTool.h"
#include "KpWriteSender.h"
#include "network/KpReply.h"
#include "classify/KpUtil.h"
#include "classify/NSString_Hash.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"

#include <random>

namespace {
// Prefixes of the log lines, so that GET and POST entries can be told apart.
const char* const kGetName = "Kp_SeversRequset::GETRequsetWithURL";
const char* const kPostName = "Kp_SeversRequset::POSTRequsetWithURL";
// The start of the token request's refusal of a timestamp and nonce already used.
const char* const kReusedNonce = "请求已被使用";

// The edition's own SMS key from settings, or the shared "sms.appKey" when the edition's entry is
// empty.
std::string smsAppKey() {
  auto& settings = Settings::shared();
  std::string edition = KpNetwork::isPrimarySchoolEdition() ? "sms.primary.appKey" : "sms.middle.appKey";
  std::string key = settings.string(edition);
  return key.empty() ? settings.string("sms.appKey") : key;
}

// A body that is not JSON becomes a default Value, so the field lookups below find nothing in it.
Value decodeBody(const HTTPResponse& response) { return parseJSON(response.body).value_or(Value()); }
}  // namespace

std::shared_ptr<HTTPClient> Kp_SeversRequset::manager() {
  if (!manager_) {
    // Called only on the first use, before the client is made.
    KpNetwork::installAccessTokenHeader();
    manager_ = HTTPClient::client();
    manager_->postEncoding = HTTPRequestSerializer::Encoding::URLEncodedForm;
    // Raw mode leaves decoding to decodeBody, so a body that is not JSON still reaches the success
    // block.
    manager_->responseMode = HTTPResponseSerializer::Mode::Raw;
    manager_->timeoutInterval = 60;
    manager_->setValue("application/json", "Accept");
  }
  return manager_;
}

void Kp_SeversRequset::setManager(std::shared_ptr<HTTPClient> manager) { manager_ = std::move(manager); }

Value Kp_SeversRequset::redactedForLog(const Value& reply) {
  // Recurses through arrays and objects, so a token nested at any depth is hidden too.
  if (reply.is_array()) {
    Value out = Value::array();
    for (const auto& v : reply) out.push_back(redactedForLog(v));
    return out;
  }
  if (!reply.is_object()) return reply;
  Value out = Value::object();
  for (const auto& [key, value] : reply.items()) {
    bool secret = key == "access_token" || key == "token" || key == "Password" || key == "password";
    // A null secret stays null, so the log still shows that no token came.
    out[key] = secret && !value.is_null() ? Value("<redacted>") : redactedForLog(value);
  }
  return out;
}

Value Kp_SeversRequset::accessTokenFields(long long timestamp, unsigned nonce) {
  const std::string ts = std::to_string(timestamp);
  const std::string n = std::to_string(nonce);
  // All four values go as strings. The signature is the MD5 of the secret followed by the
  // timestamp and nonce texts. Example: timestamp 100 and nonce 4821 sign the secret followed by
  // "1004821".
  return Value{{"timestamp", ts},
               {"nonce", n},
               {"appid", "iphone"},
               {"signature", NSString_Hash::md5String(Settings::shared().string("tokenSecret") + ts + n)}};
}

namespace {
std::mt19937& nonceDraws() {
  // Seeded once from the system's random source; seedNonces replaces that seed so that draws
  // repeat.
  static std::mt19937 draws{std::random_device{}()};
  return draws;
}
}  // namespace

// An inclusive range: both 1000 and 9999 can be drawn.
unsigned Kp_SeversRequset::drawNonce() { return std::uniform_int_distribution<unsigned>(1000, 9999)(nonceDraws()); }

void Kp_SeversRequset::seedNonces(unsigned seed) { nonceDraws().seed(seed); }

void Kp_SeversRequset::requesetWithAccess_tokenAndsuccess(SuccessBlock success, FailBlock fail) {
  // One request plus at most kNonceRetries retries after it.
  requestToken(kNonceRetries, std::move(success), std::move(fail));
}

void Kp_SeversRequset::requestToken(int retriesLeft, SuccessBlock success, FailBlock fail) {
  // Wall-clock seconds, as the server compares them with its own time.
  const auto timestamp = static_cast<long long>(RealClock().now());
  const unsigned nonce = drawNonce();
  std::function<void()> again;
  // At zero retries left, again stays empty, so get handles a reused-nonce refusal like any other
  // reply: it stores or removes the token and shows the message.
  if (retriesLeft > 0) {
    auto self = shared_from_this();
    // Copies success and fail, because the originals are moved into get just below while a later
    // retry still needs them.
    again = [self, retriesLeft, success, fail] { self->requestToken(retriesLeft - 1, success, fail); };
  }
  get(KpNetwork::baseURL() + "/Token/Access_Token", accessTokenFields(timestamp, nonce), std::move(success),
      std::move(fail), std::move(again));
}

void Kp_SeversRequset::GETRequsetWithURL(const std::string& url, const Value& params, SuccessBlock success,
                                         FailBlock fail) {
  get(url, params, std::move(success), std::move(fail), nullptr);
}

bool Kp_SeversRequset::isReusedNonce(const Value& reply) {
  // Counts only a failed reply whose message begins with the refusal text; the same text later in
  // the message does not count.
  return !KpReply::succeeded(reply) && stringValue(valueFor(reply, "message")).rfind(kReusedNonce, 0) == 0;
}

void Kp_SeversRequset::get(const std::string& url, const Value& params, SuccessBlock success, FailBlock fail,
                           std::function<void()> onReusedNonce) {
  auto self = shared_from_this();
  manager()->GET(
      url, params,
      [self, success, onReusedNonce](const HTTPResponse& response, const Value&) {
        // Decoded here because the client hands over raw bodies; the block's second argument is
        // not used.
        const Value reply = decodeBody(response);
        NSLog(std::string(kGetName) + " - response: " + describe(redactedForLog(reply)));
        // Another device signed the same nonce in the same second: ask again with a fresh one.
        if (onReusedNonce && isReusedNonce(reply)) {
          onReusedNonce();
          return;
        }
        auto& defaults = NSUserDefaults::standardUserDefaults();
        const Value token = valueFor(valueFor(reply, "data"), "access_token");
        // Every reply handled past the nonce check overwrites or removes "token", whatever the
        // URL.
        if (!token.is_null())
          defaults.setObject(token, "token");
        else
          defaults.removeObjectForKey("token");
        // The toast comes first, and success still runs for a non-zero code, so the caller has to
        // check the code itself.
        if (intValue(valueFor(reply, "code")) != 0) KpToast::showError(valueFor(reply, "message"));
        if (success) success(reply);
      },
      [self, fail](const HTTPError& error) {
        NSLog(std::string(kGetName) + " - error: " + error.description());
        // Any transport error shows the same fixed text before fail receives the error.
        KpToast::showError("服务器繁忙，请稍候重试");
        if (fail) fail(error);
      });
}

void Kp_SeversRequset::POSTRequsetWithURL(const std::string& url, const Value& params, SuccessBlock success,
                                          FailBlock fail) {
  auto self = shared_from_this();
  // A fresh tool for each call, so POSTs that overlap each keep their own finishBlock_.
  auto tool = Kp_CountTool::create();
  // Runs whether or not a token came; without one the request still goes, only without the header.
  tool->getAccess_tokenfinishBlock([self, url, params, success, fail](const std::optional<std::string>& token) {
    auto manager = self->manager();
    // The token rides on this request alone: a header set on the client would go with every later
    // request of this instance, to other hosts too.
    HTTPRequest request = manager->requestWithMethod("POST", url, params);
    if (token && !token->empty()) request.setValue(*token, "access_token");
    // KpWriteSender decides from the API path of url whether this POST is keyed and resent; any
    // other path goes once, as it is.
    KpWriteSender::send(
        manager, std::move(request), url, params,
        [self, success, fail](const HTTPResponse& response, const Value&) {
          const Value reply = decodeBody(response);
          NSLog(std::string(kPostName) + " - response: " + describe(redactedForLog(reply)));
          const Value& data = valueFor(reply, "data");
          auto& defaults = NSUserDefaults::standardUserDefaults();
          // Stored before the code check, so a refused reply that carries UserId or RegionCode
          // still updates them.
          if (const Value& id = valueFor(data, "UserId"); !id.is_null()) defaults.setObject(id, "userId");
          if (const Value& region = valueFor(data, "RegionCode"); !region.is_null())
            defaults.setObject(region, "regionCode");
          // A null data counts as failure even with code 0. fail then gets nullopt, which tells a
          // refused reply apart from a transport error.
          if (intValue(valueFor(reply, "code")) != 0 || data.is_null()) {
            KpToast::showError(valueFor(reply, "message"));
            if (fail) fail(std::nullopt);
            return;
          }
          if (success) success(reply);
        },
        [self, fail](const HTTPError& error) {
          NSLog(std::string(kPostName) + " - error: " + error.description());
          KpToast::showError("服务器繁忙，请稍候尝试");
          if (fail) fail(error);
        });
  });
}

void Kp_SeversRequset::VerifyPOSTRequsetWithURL(const std::string& url, const Value& params, SuccessBlock success,
                                                FailBlock fail) {
  auto self = shared_from_this();
  // Sent straight through the client, with no stored token and without KpWriteSender.
  manager()->POST(
      url, params,
      [self, success, fail](const HTTPResponse& response, const Value&) {
        const Value reply = decodeBody(response);
        // Success here is told by "status" 200 in the body, not by "code" as elsewhere.
        if (intValue(valueFor(reply, "status")) == 200) {
          if (success) success(reply);
          return;
        }
        // Any body without status 200 shows this fixed text, then fail gets nullopt.
        KpToast::showError("验证码错误");
        if (fail) fail(std::nullopt);
      },
      [self, fail](const HTTPError& error) {
        KpToast::showError("短信验证失败");
        if (fail) fail(error);
      });
}

void Kp_SeversRequset::RequsetWithZone(const std::string& type, const std::optional<std::string>& regionId,
                                       SuccessBlock success, FailBlock fail) {
  Value fields{{"Type", type}};
  // RegionId is sent only when given; otherwise the field is left out entirely.
  if (regionId) fields["RegionId"] = *regionId;
  GETRequsetWithURL(KpNetwork::baseURL() + "/Region/List", fields, std::move(success), std::move(fail));
}

void Kp_SeversRequset::RequestWithLogin(const std::string&, const std::string& userName, const std::string& mobile,
                                        const std::string& password, SuccessBlock success, FailBlock fail) {
  // The first parameter is not used, and UserType is always "Student".
  Value fields{{"UserType", "Student"}, {"UserName", userName}, {"Mobile", mobile},
               {"Password", encryptPassWord(password)}};
  POSTRequsetWithURL(KpNetwork::baseURL() + "/Account/Login", fields, std::move(success), std::move(fail));
}

void Kp_SeversRequset::RequsetWithRegister(const std::string& userName, const std::string& mobile,
                                           const std::string& password, const std::string& regionCode,
                                           const std::string& referrer, SuccessBlock success, FailBlock fail) {
  // The password leaves only in the form that KpUtil's encryptPassWord gives.
  Value fields{{"UserName", userName}, {"Mobile", mobile}, {"Password", encryptPassWord(password)},
               {"RegionCode", regionCode}, {"Referrer", referrer}};
  POSTRequsetWithURL(KpNetwork::baseURL() + "/Account/Register", fields, std::move(success), std::move(fail));
}

void Kp_SeversRequset::RequsetWithVerify(const std::string&, const std::string& phone, const std::string&,
                                         const std::string& code, SuccessBlock success, FailBlock fail) {
  // The zone is always "86"; the zone parameter and the first parameter are ignored.
  Value fields{{"appkey", smsAppKey()}, {"phone", phone}, {"zone", "86"}, {"code", code}};
  // The host comes from settings, and the path is always "/sms/verify".
  VerifyPOSTRequsetWithURL("https://" + Settings::shared().string("sms.serviceHost") + "/sms/verify", fields,
                           std::move(success), std::move(fail));
}

std::string Kp_SeversRequset::encryptPassWord(const std::string& password) { return KpUtil::encryptPassWord(password); }
