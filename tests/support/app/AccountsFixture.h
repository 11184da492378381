#pragma once
// The app launched against the demo server with the account screens registered, standing on
// the log-in screen of a pupil. Location and geocoder stand-ins start with no answer.
#include <httplib.h>

#include <memory>
#include <string>

#include "AppFixture.h"

class Kp_LoginController;
class UIButton;
class UINavigationController;

// The value of one field of a multipart form body ("" when absent).
std::string multipartField(const std::string& body, const std::string& name);

class AccountsTest : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The code the demo server sent last to the number (its test hook).
  std::string lastCode(const std::string& mobile);
  // Any GET on the demo server (pages, pictures).
  httplib::Result serverGet(const std::string& path);
  std::shared_ptr<UINavigationController> rootNav() const;
  // Waits until a toast shows the text, then lets a second pass so that it goes.
  bool waitForToast(const std::string& text, double timeout = 15);
  // Counts the posts of a notification from now on.
  std::shared_ptr<int> countPosts(const std::string& name);
  // Logs the demo pupil in and pushes a screen made by class name on the app's navigation.
  void logInAndOpen(const std::string& className);
  // What a tap beside the fields does on the form screens: editing ends, the keyboard goes.
  void hideKeyboard();
  std::shared_ptr<UIButton> buttonTitled(const std::string& title);

  std::shared_ptr<Kp_LoginController> login;
  std::unique_ptr<httplib::Client> http;

 private:
  std::vector<std::shared_ptr<int>> observers_;
};
