#pragma once
// What the sharing SDK answers about a platform user: id, nickname, avatar and the credential
// the platform issued for this sign-in.
#include <string>

// The SDK's platform codes.
inline constexpr int SocialPlatformTypeWechat = 997;
inline constexpr int SocialPlatformTypeQQ = 998;

enum class SocialResponseState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

struct SocialCredential {
  std::string uid;
  // Short-lived and single-use: the web API redeems it once for this uid.
  std::string token;
  double expiresIn = 0;
};

struct SocialUser {
  int platformType = 0;
  std::string uid;
  std::string nickname;
  std::string icon;  // avatar URL
  SocialCredential credential;
};
