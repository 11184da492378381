// kp-app: the app in a desktop window, or headless running a driver script. With no display
// and no script it runs the built-in tour headless, on a fresh data folder, and says where the
// screenshots went.
//   kp-app [--headless [--virtual-clock] --script FILE] [--out DIR] [--screen WxH] [--data-dir DIR]
//          [--config FILE] [--api scheme://host:port] [--scale N]
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/AppDelegate.h"
#include "foundation/NSFileManager.h"
#include "host/AppLauncher.h"
#include "host/DesktopHost.h"
#include "support/KpHeadlessTour.h"
#include "uikit/TextLayout.h"
#include "uikit/UIApplication.h"
#include "uikit/UIFont.h"

namespace {

// $XDG_DATA_HOME/kp-app, or ~/.local/share/kp-app.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kp-app";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kp-app";
  return "kp-app-data";
}

// Turns a windowed run without a display into a headless run of the tour. False when the tour
// cannot be set up.
bool useTourInstead(AppOptions& options, const std::string& why) {
  const std::string folder = KpHeadlessTour::makeFolder();
  const std::string script = folder + "/tour.script";
  if (folder.empty() || !NSFileManager::defaultManager().createFileAtPath(script, KpHeadlessTour::script())) {
    std::cerr << "kp-app: " << why << "\nkp-app: cannot make a folder for the headless tour\n";
    return false;
  }
  options.headless = true;
  options.script = script;
  if (options.outputDir.empty()) options.outputDir = folder;
  // The tour starts from a fresh install, whatever the usual data folder holds.
  options.dataDir = folder + "/data";
  std::cout << "kp-app: " << why << "\n"
            << "kp-app: running the tour of the first screens without a window; screenshots go to "
            << options.outputDir << std::endl;
  return true;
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
  // The font configuration is read on a thread of its own from now on, while the first screen is
  // built: its first text would otherwise wait for all of it.
  TextLayout::prepare();
  // The sizes and weights of the system font the first screens show, in the order they come: laid
  // out while the app waits (for a reply, say), so that the screen that follows finds them loaded.
  TextLayout::warmUpWhenIdle({UIFont::systemFontOfSize(13), UIFont::systemFontOfSize(15),
                              UIFont::boldSystemFontOfSize(16), UIFont::systemFontOfSize(12),
                              UIFont::systemFontOfSize(11), UIFont::systemFontOfSize(14),
                              UIFont::systemFontOfSize(17), UIFont::systemFontOfSize(16),
                              UIFont::boldSystemFontOfSize(13)});
  if (options.dataDir.empty()) options.dataDir = defaultDataDir();
  std::string why;
  if (!options.headless && options.script.empty() && !DesktopHost::displayAvailable(&why)) {
    if (!useTourInstead(options, why)) return 2;
  }

  const int code = AppLauncher::run(options, [] {
    auto& app = UIApplication::sharedApplication();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch();
  });
  // The delegate and its window go while the application still stands.
  UIApplication::sharedApplication().reset();
  return code;
}
