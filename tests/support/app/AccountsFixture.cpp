/*
 * Drives the account screens from the log-in form. SetUp resets location, geocoder and camera,
 * grants photo and camera access, opens an HTTP client to the demo server, launches the app and
 * taps the role to reach the log-in controller. The helpers read the server's last sent code,
 * count notification posts, log in and push a screen by class name, and pull fields out of
 * multipart bodies.
 */
#include "AccountsFixture.h"

#include "accounts/Kp_LoginController.h"
#include "capture/AVCaptureAuthorization.h"
#include "capture/AVCaptureDevice.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "location/CLGeocoder.h"
#include "location/CLLocationManager.h"
#include "accounts/KpAccountScreens.h"
#include "support/KpScreenSlots.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"

void AccountsTest::SetUp() {
  AppTest::SetUp();
  KpAccountScreens::registerAll();
  CLLocationManager::resetStandIn();
  CLGeocoder::resetStandIn();
  AVCaptureDevice::resetStandIn();
  PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus::Authorized);
  AVCaptureAuthorization::setAuthorizationStatus(AVAuthorizationStatus::Authorized);
  http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  launch();
  // ASSERT in SetUp returns early, so login stays null when the token or the role tap fails.
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  login = topAs<Kp_LoginController>();
  ASSERT_TRUE(login);
}

void AccountsTest::TearDown() {
  observers_.clear();
  login.reset();
  http.reset();
  CLLocationManager::resetStandIn();
  CLGeocoder::resetStandIn();
  AVCaptureDevice::resetStandIn();
  AppTest::TearDown();
}

std::string AccountsTest::lastCode(const std::string& mobile) {
  auto res = http->Get("/api/Test/LastSmsCode?Mobile=" + mobile);
  // Returns an empty string when there is no reply or the body is not JSON; otherwise returns the
  // value under data.Code.
  if (!res) return {};
  auto reply = parseJSON(res->body);
  if (!reply) return {};
  return stringValue(valueFor(valueFor(*reply, "data"), "Code"));
}

httplib::Result AccountsTest::serverGet(const std::string& path) { return http->Get(path); }

std::shared_ptr<UINavigationController> AccountsTest::rootNav() const {
  auto top = topScreen();
  return top ? top->navigationController() : nullptr;
}

bool AccountsTest::waitForToast(const std::string& text, double timeout) {
  const bool seen = runUntil([&] { return toastShows(text); }, timeout);
  // A toast covers the window while it shows; let it go before the next touch.
  advance(1);
  return seen;
}

std::shared_ptr<int> AccountsTest::countPosts(const std::string& name) {
  auto count = std::make_shared<int>(0);
  std::weak_ptr<int> weak = count;
  // The callback holds the counter only weakly, and observers_ keeps it alive until TearDown;
  // after that, posts no longer count.
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(count), name,
                                                    [weak](const NSNotification&) {
                                                      if (auto c = weak.lock()) ++*c;
                                                    });
  observers_.push_back(count);
  return count;
}

void AccountsTest::logInAndOpen(const std::string& className) {
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  // Waits up to 20 s of real time for the log-in reply to bring up the shell.
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  NSRunLoop::main().runUntilIdle();
  advance(1);  // the log-in toast goes
  auto screen = KpScreenSlots::make(className);
  ASSERT_TRUE(screen);
  auto nav = rootNav();
  ASSERT_TRUE(nav);
  nav->pushViewController(screen, false);
  NSRunLoop::main().runUntilIdle();
}

void AccountsTest::hideKeyboard() {
  if (auto top = topScreen()) top->view()->endEditing(true);
  NSRunLoop::main().runUntilIdle();
}

std::shared_ptr<UIButton> AccountsTest::buttonTitled(const std::string& title) {
  return std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text(title)));
}

// Takes the text between the blank line after the field's header and the next boundary: for
// name="Mobile"\r\n\r\n138\r\n--x it returns "138". Without a following boundary, the value runs
// to the end of the body. The quotes in the marker keep name="a" from matching name="ab".
std::string multipartField(const std::string& body, const std::string& name) {
  const std::string marker = "name=\"" + name + "\"";
  auto at = body.find(marker);
  if (at == std::string::npos) return {};
  auto start = body.find("\r\n\r\n", at);
  if (start == std::string::npos) return {};
  start += 4;
  auto end = body.find("\r\n--", start);
  return body.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
