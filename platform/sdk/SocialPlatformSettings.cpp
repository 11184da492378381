/*
 * Records a platform's credentials as a setup value that leaves the secret out and keeps only
 * whether one was given; each setup call replaces any earlier setup.
 */
#include "sdk/SocialPlatformSettings.h"

void SocialPlatformSettings::setupQQByAppId(const std::string& appId, const std::string& appKey,
                                            SocialQQAuthType authType) {
  // SSO and Web get their own names; any other auth type, Both included, is written as "both".
  const char* type = authType == SocialQQAuthType::SSO ? "sso" : authType == SocialQQAuthType::Web ? "web" : "both";
  setup_ = Value{{"platform", platformType_}, {"appId", appId}, {"authType", type}};
  hasSecret_ = !appKey.empty();
}

void SocialPlatformSettings::setupWeChatByAppId(const std::string& appId, const std::string& appSecret) {
  setup_ = Value{{"platform", platformType_}, {"appId", appId}};
  hasSecret_ = !appSecret.empty();
}
