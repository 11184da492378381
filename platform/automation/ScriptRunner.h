#pragma once
// Runs driver scripts (see ScriptParser): one command a line.
//
//   tap "登录"                 tap label "back" | tap class UIButton 2 | tap tag 10/3 | tap at 20 40
//                             tap image 03 (a view showing that picture)
//                             tap placeholder "手机号" (a text field showing that placeholder)
//   double-tap LOCATOR        long-press LOCATOR [seconds]
//   swipe left|right|up|down [LOCATOR]
//   drag X1 Y1 X2 Y2 [seconds]     (pan is the same)
//   type "13800000000"        clear        return        delete [count]
//                             (a digit-pad field keeps what its pad could type)
//   key tab|shift-tab|return|escape|backspace|delete|left|right|home|end|up|down
//                             (a hardware key, as the window delivers it)
//   expect "..."              expect-not "..."     expect-toast "..."
//                             (a text shown, or a view's accessibility label: what tap and
//                             tap label find)
//   expect-image NAME         expect-not-image NAME
//   wait "..." [seconds]      (real time: network replies; default 5 s)
//   pause 1.5                 (real time with the loop turning: pictures, replies no text shows)
//   press "确定" | press 1     (an alert's or sheet's button, by title or index)
//   advance 0.7               (the run-loop clock) idle (run what is queued)
//   screenshot out.png [scale]    dump tree.json      echo "..."
//
// A LOCATOR is a quoted visible text, optionally followed by which match (1 = first), or one of
// the words label/class/tag/image/placeholder/at with its value. A command that fails (an
// expectation not met, a view not found) stops the run; the result names the line.
#include <functional>
#include <string>
#include <vector>

#include "automation/ScriptParser.h"
#include "automation/UIDriver.h"

struct ScriptResult {
  bool ok = true;
  int failedLine = 0;
  std::string message;            // "line 4: expect \"x\": not on the screen ..."
  std::vector<std::string> log;   // one line per command run
  std::vector<std::string> files; // screenshots and dumps written
};

class ScriptRunner {
 public:
  explicit ScriptRunner(UIDriver driver = UIDriver()) : driver_(std::move(driver)) {}

  // Relative screenshot and dump paths are taken from here (default: the current folder).
  void setOutputDirectory(std::string dir) { outputDir_ = std::move(dir); }
  const std::string& outputDirectory() const { return outputDir_; }
  // Called with each log line as it happens (the app prints them).
  std::function<void(const std::string&)> onLog;
  // When set, `screenshot` writes what a desktop window shows through it (the window's own scale,
  // turned as the window is) instead of drawing the screen itself.
  std::function<bool(const std::string& path)> windowScreenshot;

  ScriptResult run(const std::string& script);
  // Reads the script from a file.
  ScriptResult runFile(const std::string& path);
  // One command; false with a message in `error`.
  bool runCommand(const ScriptCommand& command, std::string& error, ScriptResult& result);

  UIDriver& driver() { return driver_; }

 private:
  std::string outputPath(const std::string& path) const;
  UIDriver driver_;
  std::string outputDir_;
};
