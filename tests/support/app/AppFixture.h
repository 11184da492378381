#pragma once
// The app started as on a phone: a fresh data folder, the demo server on loopback, the recording
// audio backend, and the driver on the app's window. Requests leaving the app are recorded
// (through the HTTP client's request hooks) so a test can see what went out.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "automation/UIDriver.h"
#include "foundation/Value.h"
#include "media/RecordingAudioBackend.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"

class UIColor;
class UILabel;
class UIViewController;
class Kp_SliderMainController;

struct SentRequest {
  std::string method;
  std::string url;
  bool tokenHeader = false;  // an access_token header with a value
  std::string body;
  // The Idempotency-Key of a write ("" for a read): a write sent again carries the same one.
  std::string idempotencyKey;
};

class AppTest : public KpTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // didFinishLaunching, as the app binary does it.
  void launch();
  // A new process over the same data folder: the application, notifications and user defaults
  // are fresh, the files stay.
  void restart();

  // The screen on top of the window's root navigation controller (or the root itself).
  std::shared_ptr<UIViewController> topScreen() const;
  std::shared_ptr<Kp_SliderMainController> shell() const;
  template <class T>
  std::shared_ptr<T> topAs() const {
    return std::dynamic_pointer_cast<T>(topScreen());
  }

  // Waits (real time) for a value under a user-defaults key.
  bool waitForDefault(const std::string& key, double timeout = 15);
  // From the choice screen: pupil, then the log-in form, then "登录"; waits for the shell.
  void logInAsPupil();
  // The same as the demo teacher (or another teacher).
  void logInAsTeacher(const std::string& mobile = "13900000001", const std::string& userName = "laoshi");
  // From the choice screen: the role ("学生" or "老师"), then the form with password "123456".
  void logInAs(const std::string& role, const std::string& mobile, const std::string& userName);

  // Whether a toast (or progress view) on screen holds the text.
  bool toastShows(const std::string& text) const;
  // Whether the whole view shows above the keyboard (which is up): nothing of it is cut off by
  // the window, a clipping ancestor or the keyboard.
  bool wholeAboveKeyboard(const std::shared_ptr<UIView>& view) const;
  // Whether the label shows all its text in its bounds, no word split over two lines or cut.
  static bool showsWholeText(const UILabel& label);
  // How far apart two opaque colours are for the eye, from 1 (the same) to 21 (black on white).
  static double contrastRatio(const UIColor& a, const UIColor& b);
  // Saves a screenshot as <name>.png when KP_SCREENSHOT_DIR names a folder (for looking at it).
  void shot(const std::string& name) const;

  std::vector<SentRequest> sent() const;
  // Requests whose URL contains `path`.
  std::vector<SentRequest> sentTo(const std::string& path) const;
  Value defaults(const std::string& key) const;

  std::unique_ptr<DemoServer> server;
  std::shared_ptr<RecordingAudioBackend> audio;
  UIDriver driver;

 private:
  mutable std::mutex sentMutex_;
  std::vector<SentRequest> sent_;
  std::uint64_t hook_ = 0;
};
