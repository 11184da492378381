// kp-app: the app in a desktop window, or headless running a driver script.
//   kp-app [--headless --script FILE] [--out DIR] [--screen WxH] [--data-dir DIR]
//          [--config FILE] [--api scheme://host:port] [--scale N]
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/AppDelegate.h"
#include "foundation/NSBundle.h"
#include "foundation/Settings.h"
#include "host/AppLauncher.h"
#include "uikit/UIApplication.h"

namespace {

// $XDG_DATA_HOME/kp-app, or ~/.local/share/kp-app.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kp-app";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kp-app";
  return "kp-app-data";
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions options;
  std::string error;
  if (!AppLauncher::parse(argc, argv, options, error)) {
    std::cerr << "kp-app: " << error << "\n" << AppLauncher::usage(argv[0]);
    return 2;
  }
  if (options.help) {
    std::cout << AppLauncher::usage(argv[0]);
    return 0;
  }
  if (options.dataDir.empty()) options.dataDir = defaultDataDir();

  const int code = AppLauncher::run(options, [] {
    auto& app = UIApplication::sharedApplication();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch();
  });
  // The delegate and its window go while the application still stands.
  UIApplication::sharedApplication().reset();
  return code;
}
