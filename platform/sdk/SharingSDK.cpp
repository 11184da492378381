/*
 * Keeps one process-wide registration record and a map of test accounts behind a single mutex.
 * Registration rebuilds the record while running the app's import and configuration callbacks per
 * platform; getUserInfo reads a snapshot of it, picks an account (test map first, then settings),
 * posts a form to the authorisation service and turns the reply into a SocialUser. Early failures
 * reach the handler through dispatch_async_main, while reply and error callbacks call it directly.
 * reset clears both the record and the test accounts.
 */
#include "sdk/SharingSDK.h"

#include <mutex>

#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "net/HTTPClient.h"

namespace {

struct Account {
  std::string openid;
  std::string password;
};

// One mutex guards both state() and testAccounts(); the function-local statics are built on first
// use.
std::mutex& stateMutex() {
  static std::mutex m;
  return m;
}
SharingSDK::Registration& state() {
  static SharingSDK::Registration r;
  return r;
}
std::map<int, Account>& testAccounts() {
  static std::map<int, Account> a;
  return a;
}

// Any platform type other than QQ reads the WeChat setting.
const char* settingKey(int platformType) {
  return platformType == SocialPlatformTypeQQ ? "sharing.accounts.qq" : "sharing.accounts.wechat";
}

// A test account wins over the setting. The lock is released before Settings is read. An empty
// openid means no account, but an empty password is passed on as is.
std::optional<Account> accountFor(int platformType) {
  {
    std::lock_guard<std::mutex> hold(stateMutex());
    auto it = testAccounts().find(platformType);
    if (it != testAccounts().end()) return it->second;
  }
  const Value v = Settings::shared().value(settingKey(platformType));
  const std::string openid = stringValue(valueFor(v, "openid"));
  if (openid.empty()) return std::nullopt;
  return Account{openid, stringValue(valueFor(v, "password"))};
}

// The user pointer given to the handler points into the lambda's copy, so it is valid only during
// the call.
void answer(SharingSDK::UserInfoHandler handler, SocialResponseState s, std::optional<SocialUser> user,
            std::string error) {
  dispatch_async_main([handler = std::move(handler), s, user = std::move(user), error = std::move(error)] {
    if (handler) handler(s, user ? &*user : nullptr, error);
  });
}

}  // namespace

void SharingSDK::registerActivePlatforms(const std::string& appKey, const std::vector<int>& platforms,
                                             const ImportHandler& onImport,
                                             const ConfigurationHandler& onConfiguration) {
  {
    std::lock_guard<std::mutex> hold(stateMutex());
    state() = Registration{};
    state().registered = true;
    state().appKey = appKey;
    state().platforms = platforms;
  }
  // The lock is taken per push and released before onImport runs, so the callback can call
  // connectQQ or connectWeChat, which lock the same non-recursive mutex.
  for (int p : platforms) {
    {
      std::lock_guard<std::mutex> hold(stateMutex());
      state().imports.push_back(p);
    }
    if (onImport) onImport(p);
  }
  // A platform whose configuration step leaves a null setup stays in platforms but not in
  // configured or setups, so getUserInfo later fails with "platform not set up".
  for (int p : platforms) {
    SocialPlatformSettings settings(p);
    if (onConfiguration) onConfiguration(p, settings);
    std::lock_guard<std::mutex> hold(stateMutex());
    if (!settings.setup().is_null()) {
      state().configured.push_back(p);
      state().setups[p] = settings.setup();
    }
  }
}

void SharingSDK::connectQQ() {
  std::lock_guard<std::mutex> hold(stateMutex());
  state().connectors.push_back("QQ");
}

void SharingSDK::connectWeChat() {
  std::lock_guard<std::mutex> hold(stateMutex());
  state().connectors.push_back("WeChat");
}

void SharingSDK::getUserInfo(int platformType, UserInfoHandler handler) {
  // A copy taken under the lock, so the checks below hold no lock.
  const Registration r = registration();
  if (!r.registered || !r.setups.count(platformType)) {
    answer(std::move(handler), SocialResponseState::Fail, std::nullopt, "platform not set up");
    return;
  }
  auto account = accountFor(platformType);
  if (!account) {
    answer(std::move(handler), SocialResponseState::Fail, std::nullopt, "no platform account signed in");
    return;
  }
  auto client = HTTPClient::client();
  client->postEncoding = HTTPRequestSerializer::Encoding::URLEncodedForm;
  client->timeoutInterval = 30;
  const Value fields{{"platform", std::to_string(platformType)},
                     {"openid", account->openid},
                     {"password", account->password}};
  client->POST(
      authorizeURL(), fields,
      [handler, platformType, client](const HTTPResponse&, const Value& reply) {
        const Value& data = valueFor(reply, "data");
        // A reply with success 0 or with non-object data fails, carrying the reply's message as
        // the error text.
        if (intValue(valueFor(reply, "success")) == 0 || !data.is_object()) {
          handler(SocialResponseState::Fail, nullptr, stringValue(valueFor(reply, "message")));
          return;
        }
        SocialUser user;
        user.platformType = platformType;
        user.uid = stringValue(valueFor(data, "uid"));
        user.nickname = stringValue(valueFor(data, "nickname"));
        user.icon = stringValue(valueFor(data, "icon"));
        user.credential.uid = user.uid;
        user.credential.token = stringValue(valueFor(data, "token"));
        user.credential.expiresIn = floatValue(valueFor(data, "expires_in"));
        // user is a local, so the pointer is valid only for this call.
        handler(SocialResponseState::Success, &user, "");
      },
      [handler, client](const HTTPError& error) {
        handler(SocialResponseState::Fail, nullptr, error.description());
      });
}

void SharingSDK::setAccount(int platformType, const std::string& openid, const std::string& password) {
  std::lock_guard<std::mutex> hold(stateMutex());
  testAccounts()[platformType] = Account{openid, password};
}

void SharingSDK::clearAccount(int platformType) {
  std::lock_guard<std::mutex> hold(stateMutex());
  testAccounts().erase(platformType);
}

SharingSDK::Registration SharingSDK::registration() {
  std::lock_guard<std::mutex> hold(stateMutex());
  return state();
}

// Registration{} also sets registered back to false.
void SharingSDK::reset() {
  std::lock_guard<std::mutex> hold(stateMutex());
  state() = Registration{};
  testAccounts().clear();
}

std::string SharingSDK::authorizeURL() {
  auto& s = Settings::shared();
  // The scheme falls back to "http" when the setting is absent.
  return s.string("api.scheme", "http") + "://" + s.string("api.host") + "/api/OAuthPlatform/Authorize";
}
