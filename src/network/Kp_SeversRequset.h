#pragma once
// The signed access-token request, and a few ready-made requests through one HTTP client of its
// own (query GET, URL-encoded POST, raw replies decoded here, 60 s time-out, default certificate
// checking). An instance stays alive until the replies of its requests have been handled.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ObjectClass.h"
#include "foundation/Value.h"
#include "net/HTTPClient.h"

class Kp_SeversRequset : public std::enable_shared_from_this<Kp_SeversRequset> {
 public:
  OBJECT_CLASS(Kp_SeversRequset)
  using SuccessBlock = std::function<void(const Value& reply)>;
  // The transport error, or nullopt where a reply was refused.
  using FailBlock = std::function<void(const std::optional<HTTPError>& error)>;


  // Made on first use: query/URL-encoded fields, raw replies, 60 s, "Accept: application/json".
  std::shared_ptr<HTTPClient> manager();
  void setManager(std::shared_ptr<HTTPClient> manager);

  // GET "/Token/Access_Token" with timestamp, nonce, appid and signature; the reply's token is
  // stored under "token" (or the key removed), a non-zero code shows the message. A refusal of a
  // nonce already used in that second (another device picked it too) is asked again with a fresh
  // nonce, up to kNonceRetries more times, before anything is stored or shown.
  static constexpr int kNonceRetries = 3;
  void requesetWithAccess_tokenAndsuccess(SuccessBlock success, FailBlock fail);
  // GET through the manager with the reply handling of the token request.
  void GETRequsetWithURL(const std::string& url, const Value& params, SuccessBlock success, FailBlock fail);
  // URL-encoded POST with a cached token in the header (Kp_CountTool).
  void POSTRequsetWithURL(const std::string& url, const Value& params, SuccessBlock success, FailBlock fail);
  // POST to the SMS-verification service; status 200 is success.
  void VerifyPOSTRequsetWithURL(const std::string& url, const Value& params, SuccessBlock success, FailBlock fail);

  // Ready-made requests.
  void RequsetWithZone(const std::string& type, const std::optional<std::string>& regionId, SuccessBlock success,
                       FailBlock fail);
  void RequestWithLogin(const std::string& ignored, const std::string& userName, const std::string& mobile,
                        const std::string& password, SuccessBlock success, FailBlock fail);
  void RequsetWithRegister(const std::string& userName, const std::string& mobile, const std::string& password,
                           const std::string& regionCode, const std::string& referrer, SuccessBlock success,
                           FailBlock fail);
  void RequsetWithVerify(const std::string& ignored, const std::string& phone, const std::string& zone,
                         const std::string& code, SuccessBlock success, FailBlock fail);

  static std::string encryptPassWord(const std::string& password);

  // The token request's fields for a time (whole seconds since 1970) and a nonce (1000-9999).
  static Value accessTokenFields(long long timestamp, unsigned nonce);
  // The token request's nonce, 1000 to 9999. It only tells two requests of one second apart and is
  // no secret, so it comes from a generator of its own that a test can seed to repeat a draw.
  static unsigned drawNonce();
  static void seedNonces(unsigned seed);
  // A copy of a reply fit for the log: tokens and passwords replaced by "<redacted>".
  static Value redactedForLog(const Value& reply);
  // Whether a token request's reply refuses its timestamp and nonce as used already.
  static bool isReusedNonce(const Value& reply);

 private:
  void requestToken(int retriesLeft, SuccessBlock success, FailBlock fail);
  // GETRequsetWithURL; a reply that refuses a reused nonce runs `onReusedNonce` instead, when given.
  void get(const std::string& url, const Value& params, SuccessBlock success, FailBlock fail,
           std::function<void()> onReusedNonce);
  std::shared_ptr<HTTPClient> manager_;
};
