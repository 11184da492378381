#pragma once
// A cache of the access token for the URL-encoded POST of Kp_SeversRequset: the token under
// "access_token" is handed out while the expiry time under "expires_in" (written with the
// "yyyy-MM-dd HH:mm:ss" format `fmt`, local time) has not passed; otherwise a new token is fetched.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ObjectClass.h"

class Kp_CountTool : public std::enable_shared_from_this<Kp_CountTool> {
 public:
  OBJECT_CLASS(Kp_CountTool)
  using FinishBlock = std::function<void(const std::optional<std::string>& token)>;


  // Hands the cached token to `block`, or fetches one first (nullopt when that fails).
  void getAccess_tokenfinishBlock(FinishBlock block);
  // Whether `time` (seconds since 1970) lies before now.
  static bool compareTime(double time);
  // Sends the token request; on success stores the token and its expiry time.
  void requestToken();

  // The "yyyy-MM-dd HH:mm:ss" formatter, local time.
  static std::string fmtStringFromDate(double time);
  static std::optional<double> fmtDateFromString(const std::string& text);

  // How long a fetched token is trusted when its reply names no lifetime ("expires_in" seconds).
  static constexpr double kDefaultLifetime = 2 * 3600;

 private:
  FinishBlock finishBlock_;
};
