#pragma once
// The sharing / platform log-in SDK. The app registers once with its app key and the platforms
// it uses; the SDK then calls the app's import step (connect a platform's connector) and its
// configuration step (set up the platform's credentials) per platform. Later the app asks for the
// signed-in platform user of QQ or WeChat.
//
// Signing in to a platform is done against the platform's authorisation service (the demo web
// API plays it: "<api>/api/OAuthPlatform/Authorize") with the platform account of this device:
// the setting "sharing.accounts.qq" / "sharing.accounts.wechat" ({"openid", "password"}), or the
// one a test gives. The answer carries a short-lived credential token for that openid.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "sdk/SocialPlatformSettings.h"
#include "sdk/SocialUser.h"

class SharingSDK {
 public:
  using ImportHandler = std::function<void(int platformType)>;
  using ConfigurationHandler = std::function<void(int platformType, SocialPlatformSettings& appInfo)>;
  // state, the user (null unless Success), the error text ("" unless Fail).
  using UserInfoHandler = std::function<void(SocialResponseState state, const SocialUser* user, const std::string& error)>;

  // Records the app key and platforms, then runs the import step and the configuration step for
  // each platform in the order given. A second registration replaces the first.
  static void registerActivePlatforms(const std::string& appKey, const std::vector<int>& platforms,
                                      const ImportHandler& onImport, const ConfigurationHandler& onConfiguration);
  // The connectors the import step links (recorded per platform).
  static void connectQQ();
  static void connectWeChat();

  // Signs the platform's account in and answers on the main queue. Fails without a registration
  // of that platform, without its set-up, without a platform account, or when the platform
  // refuses.
  static void getUserInfo(int platformType, UserInfoHandler handler);

  // The platform account to sign in with, in place of the setting (tests).
  static void setAccount(int platformType, const std::string& openid, const std::string& password);
  static void clearAccount(int platformType);

  // What the app did (tests): app key, platforms in order, imports and connectors in order, and
  // the set-up of each configured platform (secrets left out).
  struct Registration {
    bool registered = false;
    std::string appKey;
    std::vector<int> platforms;
    std::vector<int> imports;
    std::vector<std::string> connectors;  // "QQ", "WeChat"
    std::vector<int> configured;
    std::map<int, Value> setups;
  };
  static Registration registration();
  // Forgets the registration and the accounts given by tests.
  static void reset();

  // The authorisation service's address.
  static std::string authorizeURL();
};
