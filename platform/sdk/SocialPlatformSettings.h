#pragma once
// The settings object the SDK hands to the app's configuration step, once per platform; the app
// sets up the platform's credentials on it.
#include <string>

#include "foundation/Value.h"

enum class SocialQQAuthType { SSO = 0, Web = 1, Both = 2 };

class SocialPlatformSettings {
 public:
  explicit SocialPlatformSettings(int platformType) : platformType_(platformType) {}
  int platformType() const { return platformType_; }

  void setupQQByAppId(const std::string& appId, const std::string& appKey, SocialQQAuthType authType);
  void setupWeChatByAppId(const std::string& appId, const std::string& appSecret);

  // What was set up: {"platform": 998, "appId": ..., "authType": "both"}; null when nothing.
  // Secrets are kept out of it.
  const Value& setup() const { return setup_; }
  // Whether a secret or key was given (it is never handed out again).
  bool hasSecret() const { return hasSecret_; }

 private:
  int platformType_;
  Value setup_;
  bool hasSecret_ = false;
};
