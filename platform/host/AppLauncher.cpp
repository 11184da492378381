#include "AppLauncher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "automation/ScriptRunner.h"
#include "foundation/Log.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "host/DesktopHost.h"
#include "host/UIKitHostBinding.h"
#include "uikit/UIScreen.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of ASCII digits `text` has from `at` on.
std::size_t digitsAt(const std::string& text, std::size_t at) {
  std::size_t n = 0;
  while (at + n < text.size() && isDigit(text[at + n])) ++n;
  return n;
}

// "WIDTHxHEIGHT": two numbers of 2 to 4 digits around an 'x' or 'X', nothing else.
bool parseSize(const std::string& text, CGSize& out) {
  const std::size_t w = digitsAt(text, 0);
  if (w < 2 || w > 4 || w >= text.size() || (text[w] != 'x' && text[w] != 'X')) return false;
  const std::size_t h = digitsAt(text, w + 1);
  if (h < 2 || h > 4 || w + 1 + h != text.size()) return false;
  out = {std::stod(text.substr(0, w)), std::stod(text.substr(w + 1))};
  return out.width > 0 && out.height > 0;
}

bool isHostNameChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

bool isHexOrColon(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':'; }

}  // namespace

// "http://" or "https://", then a host name of letters, digits, dots and dashes or an IPv6 address
// in brackets, then ":" and a port of 1 to 5 digits, then a "/" at most; read in one pass.
bool AppLauncher::splitAPI(const std::string& api, std::string& scheme, std::string& host) {
  std::size_t at = 0;
  std::string s;
  for (const char* known : {"https://", "http://"}) {
    if (api.compare(0, std::char_traits<char>::length(known), known) == 0) {
      s = known;
      s.resize(s.size() - 3);
      at = s.size() + 3;
      break;
    }
  }
  if (s.empty()) return false;
  const std::size_t hostStart = at;
  if (at < api.size() && api[at] == '[') {
    ++at;
    while (at < api.size() && isHexOrColon(api[at])) ++at;
    if (at == hostStart + 1 || at >= api.size() || api[at] != ']') return false;
    ++at;
  } else {
    while (at < api.size() && isHostNameChar(api[at])) ++at;
    if (at == hostStart) return false;
  }
  if (at < api.size() && api[at] == ':') {
    const std::size_t port = digitsAt(api, at + 1);
    if (port < 1 || port > 5) return false;
    at += 1 + port;
  }
  const std::size_t hostEnd = at;
  if (at < api.size() && api[at] == '/') ++at;
  if (at != api.size()) return false;
  scheme = s;
  host = api.substr(hostStart, hostEnd - hostStart);
  return true;
}

bool AppLauncher::parse(int argc, const char* const* argv, AppOptions& out, std::string& error) {
  out = AppOptions{};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--virtual-clock") {
      out.virtualClock = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--script") {
      if (!value(out.script)) return false;
    } else if (a == "--out") {
      if (!value(out.outputDir)) return false;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
    } else if (a == "--config") {
      if (!value(out.config)) return false;
    } else if (a == "--api") {
      if (!value(out.api)) return false;
      std::string s, h;
      if (!splitAPI(out.api, s, h)) {
        error = "--api wants scheme://host:port, not '" + out.api + "'";
        return false;
      }
    } else if (a == "--screen") {
      if (!value(v)) return false;
      if (!parseSize(v, out.screen)) {
        error = "--screen wants WIDTHxHEIGHT in points, not '" + v + "'";
        return false;
      }
      out.screenGiven = true;
    } else if (a == "--scale") {
      if (!value(v)) return false;
      try {
        out.scale = std::stod(v);
      } catch (const std::exception&) {
        out.scale = -1;
      }
      if (out.scale <= 0 || out.scale > 4) {
        error = "--scale wants a number between 0 and 4";
        return false;
      }
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if (out.headless && out.script.empty() && !out.help) {
    error = "--headless needs --script FILE";
    return false;
  }
  if (out.virtualClock && !out.headless && !out.help) {
    error = "--virtual-clock needs --headless (the window runs on the real clock)";
    return false;
  }
  return true;
}

std::string AppLauncher::usage(const std::string& program) {
  return "usage: " + program +
         " [--headless [--virtual-clock] --script FILE] [--out DIR] [--screen WxH] [--data-dir DIR] [--config FILE]"
         " [--api scheme://host:port] [--scale N]\n"
         "  Without --headless the app opens in a phone-sized window; --script then runs once the\n"
         "  app has started. Relative screenshot and dump paths of a script go to --out (default:\n"
         "  the current folder). --virtual-clock lets the script's advance move time at once.\n"
         "  --data-dir holds the app's data: user defaults, the stored log-in, caches (default:\n"
         "  $XDG_DATA_HOME/kp-app, or ~/.local/share/kp-app). A log-in stays there for the next run:\n"
         "  give a script that starts from the first screen a fresh folder each run.\n"
         "  docs/screens.script (in the source tree) is a script to start one of your own from.\n"
         "  --screen WxH is the phone's screen in points, what the app lays its screens out for\n"
         "  (default 375x667; 320x480 is the small phone). --scale N is the window's pixels per\n"
         "  point, fractions allowed (1.5 draws 375x667 points as 563x1001 pixels); without it the\n"
         "  window takes about 85% of the display's height, in steps of a quarter (1.25 on a\n"
         "  1080-line display, 1.75 on 1440, 2 and more on larger ones), and 1 at least where the\n"
         "  whole screen fits at 1 (a 720-line display).\n"
         "  --config FILE (or the variable KP_CONFIG) names the settings file (default: the source\n"
         "  tree's config/kp.json); one that cannot be read, the default too, stops the run.\n"
         "  The app's log goes to stderr, or to the end of the file the variable KP_APP_LOG names.\n";
}

bool AppLauncher::apply(const AppOptions& options, std::string& error) {
  auto& settings = Settings::shared();
  // A settings file named by KP_CONFIG is as binding as one given with --config: one that cannot
  // be read stops the run instead of leaving it on the built-in settings.
  std::string config = options.config, namedBy;
  if (const char* env = std::getenv("KP_CONFIG"); config.empty() && env && *env) {
    config = env;
    namedBy = " (named by KP_CONFIG)";
  }
  if (std::string why; !config.empty() && !settings.load(config, &why)) {
    error = "cannot read the settings file " + config + namedBy + ": " + why +
            ". Mend the file, or name another with --config FILE";
    return false;
  }
  // Without one named, the settings are the source tree's own file, read when first asked. It
  // holds what no run can go without (the web API's address, the keys shared with it): one that
  // cannot be read stops the run too, saying how to name another, rather than leaving every
  // setting empty. (Checked, not loaded: values a caller set before stay.)
  if (config.empty()) {
    const std::string builtIn = builtInSettings.empty() ? Settings::defaultPath() : builtInSettings;
    auto text = NSFileManager::defaultManager().contentsAtPath(builtIn);
    auto parsed = text ? parseJSON(*text) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
      error = "cannot read the built-in settings file " + builtIn +
              (text ? ": " + Settings::problemOf(*text) + ". Mend the file, or name another with --config FILE"
                    : " (has the source tree moved? name one with --config FILE or KP_CONFIG)");
      return false;
    }
  }
  // The app's log (what it did, the replies it had) goes to a file when KP_APP_LOG names one.
  if (const char* log = std::getenv("KP_APP_LOG"); log && *log && !Log::shared().setEchoFile(log)) {
    error = std::string("cannot write the log file ") + log + " (named by KP_APP_LOG)";
    return false;
  }
  if (!options.api.empty()) {
    std::string scheme, host;
    if (!splitAPI(options.api, scheme, host)) {
      error = "bad --api " + options.api;
      return false;
    }
    settings.set("api.scheme", scheme);
    settings.set("api.host", host);
    // The demo server also plays the video cloud.
    settings.set("videoCloud.baseUrl", scheme + "://" + host);
  }
  CGSize screen = options.screen;
  if (!options.screenGiven) {
    int w = settings.integer("device.screen.width", 0), h = settings.integer("device.screen.height", 0);
    if (w > 0 && h > 0) screen = {static_cast<double>(w), static_cast<double>(h)};
  }
  settings.set("device.screen.width", screen.width);
  settings.set("device.screen.height", screen.height);
  UIScreen::mainScreen().setSize(screen);
  if (!options.dataDir.empty()) {
    if (!NSFileManager::defaultManager().createDirectoryAtPath(options.dataDir)) {
      // Say why, from the folder itself or the first of its parents that stands in the way.
      std::error_code ec;
      std::filesystem::create_directories(options.dataDir, ec);
      error = "cannot use the data folder " + options.dataDir + " (" +
              (ec ? ec.message() : std::string("it is not a folder")) +
              "): make its parent folder writable, or give the app another with --data-dir";
      return false;
    }
    // A folder that exists but cannot be written would let the app run on and lose the log-in
    // and every setting at its first save: try a file there before anything starts.
    const std::string probe = options.dataDir + "/.kp-write-check-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = "the data folder " + options.dataDir + " cannot be written (" + std::strerror(errno) +
              "): make it writable, or give the app another with --data-dir";
      return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    setNSHomeDirectory(options.dataDir);
  }
  return true;
}

int AppLauncher::run(const AppOptions& options, const std::function<void()>& launch,
                     std::function<void(const std::string&)> out) {
  if (!out) out = [](const std::string& line) { std::cout << line << std::endl; };
  std::string error;
  if (!apply(options, error)) {
    out(error);
    return 2;
  }
  auto& loop = NSRunLoop::main();
  loop.adoptCurrentThread();
  // Starts at the real time, so dates shown on the screens read as today.
  if (options.virtualClock && options.headless) loop.setClock(std::make_shared<VirtualClock>(RealClock().now()));

  DesktopHost host;
  auto runScript = [&](const std::string& path) {
    ScriptRunner runner;
    runner.setOutputDirectory(options.outputDir);
    if (host.isOpen()) runner.windowScreenshot = [&host](const std::string& file) { return host.screenshot(file); };
    runner.onLog = out;
    ScriptResult result = runner.runFile(path);
    if (!result.ok) {
      out("script failed: " + result.message);
      return 1;
    }
    for (const auto& f : result.files) out("wrote " + f);
    out("script passed");
    return 0;
  };

  std::string why;
  bool window = !options.headless && DesktopHost::displayAvailable(&why);
  if (window) {
    DesktopHost::Options hostOptions;
    hostOptions.points = UIScreen::mainScreen().bounds().size;
    hostOptions.scale = options.scale;
    if (!host.open(hostOptions)) {
      why = host.error();
      window = false;
    }
  }
  if (!window && !options.headless) {
    out("kp-app: " + why);
    if (options.fallbackScript.empty() && options.script.empty()) return 2;
  }

  if (launch) launch();
  // One turn for what the launch posted; what follows from it (replies, the screens they open)
  // comes in later turns, with a frame drawn (or a script's step taken) between them, so the
  // first screen shows as soon as it stands.
  loop.runOnce(0);

  if (!window) {
    const std::string& script = !options.script.empty() ? options.script : options.fallbackScript;
    if (!options.headless) out("kp-app: running " + script + " without a window instead");
    return runScript(script);
  }
  UIKitHostBinding::bind(host);
  int code = 0;
  if (!options.script.empty()) code = runScript(options.script);
  host.run();
  host.close();
  return code;
}
