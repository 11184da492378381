#pragma once
// What the app binary's main() needs: the command line, the run's settings, and running the app
// either in the desktop window or headless with a driver script.
//
//   kp-app [--headless [--virtual-clock]] [--script FILE] [--out DIR] [--screen WxH]
//          [--data-dir DIR] [--config FILE] [--api scheme://host:port] [--scale N]
#include <functional>
#include <string>

#include "quartz/CGGeometry.h"

struct AppOptions {
  bool headless = false;
  bool help = false;
  // Headless only: the run loop runs on a virtual clock that the script's `advance` moves at
  // once (timers, animations, count-downs); network replies still take their real time, and
  // the script's `wait` waits for them.
  bool virtualClock = false;
  std::string script;      // driver script to run (headless, or in the window once launched)
  std::string outputDir;   // where relative screenshot/dump paths of a script go
  CGSize screen{375, 667};
  bool screenGiven = false;
  std::string dataDir;
  std::string config;
  std::string api;         // scheme://host[:port]
  double scale = 0;        // window pixels per point; 0 = fit the display
  // Run headless when there is no display: this script (a tour of the first screens).
  std::string fallbackScript;
};

class AppLauncher {
 public:
  // False with a message for an unknown option or a malformed value.
  static bool parse(int argc, const char* const* argv, AppOptions& out, std::string& error);
  static std::string usage(const std::string& program);
  // Settings file, web API address, screen size and data folder for this run. A settings file
  // that cannot be read stops the run: one named by --config or KP_CONFIG, or, when none is
  // named, the built-in one.
  static bool apply(const AppOptions& options, std::string& error);
  // The built-in settings file apply() checks when none is named ("": the source tree's own,
  // Settings::defaultPath()); tests name a missing one.
  static inline std::string builtInSettings;
  // Splits "http://127.0.0.1:8780" into scheme and host[:port]; false when malformed.
  static bool splitAPI(const std::string& api, std::string& scheme, std::string& host);

  // Applies the options, calls `launch` (which starts the app: delegate, didFinishLaunching),
  // then runs: headless with the script (exit 0 when it passes, 1 when not), or in the window
  // until it closes; without a display it says so and runs the fallback script headless, or
  // exits with 2. Log lines go to `out` (stdout by default).
  static int run(const AppOptions& options, const std::function<void()>& launch,
                 std::function<void(const std::string&)> out = {});
};
