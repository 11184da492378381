/*
 * Carries out driver scripts against a `UIDriver`. `run` parses the whole script first and
 * executes nothing if any line is malformed. It then hands each command to `runCommand`, which
 * dispatches on the command name, reads locators with `parseLocator` and numbers with `toNumber`,
 * and calls the matching driver action. When something fails, it writes a message that shows what
 * the screen does show. Every command appends its source line to `result.log` and to `onLog`; the
 * first failure is marked in the log, recorded in `result`, and ends the run.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "uikit/UIView.h"

namespace {

// `stod` alone would accept a numeric prefix, so "5s" reads as 5; requiring that every character
// was used rejects it. `isfinite` rejects "inf" and "nan", which `stod` parses.
bool toNumber(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

// The length is checked before each item is added, so the text can pass 300 characters by one item
// before ", ..." is appended; an empty list reads "nothing".
std::string joinTexts(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) {
    if (out.size() > 300) {
      out += ", ...";
      break;
    }
    if (!out.empty()) out += ", ";
    out += "\"" + t + "\"";
  }
  return out.empty() ? "nothing" : out;
}

// Script numbers become counts and indexes: keep them where the conversion is defined.
constexpr double kLargestCount = 1e6;

// Reads a locator from args[from...]; `used` tells how many words it took.
bool parseLocator(const ScriptCommand& c, size_t from, UILocator& out, size_t& used, std::string& error) {
  const auto& a = c.args;
  if (from >= a.size()) {
    error = "what to " + c.name + " is missing";
    return false;
  }
  // Consumes the bare word at `at` when it is a match number from 1 to kLargestCount: "2" gives
  // index 1 and "2.7" also gives 1 after truncation. A quoted word, a non-number, or 0 is left
  // unconsumed and the index stays 0. As a result, in long-press a bare number right after the
  // locator is read as the match number, and seconds must follow it.
  auto index = [&](size_t at) -> size_t {
    double n = 0;
    if (at < a.size() && !c.quoted[at] && toNumber(a[at], n) && n >= 1 && n <= kLargestCount) {
      ++used;
      return static_cast<size_t>(n) - 1;
    }
    return 0;
  };
  // `used` counts the locator's own words; the match-number lambda adds one when it takes a word.
  // For example, class UIButton 2 uses 3.
  used = 1;
  if (c.quoted[from]) {
    out = UILocator::text(a[from]);
    out.index = index(from + 1);
    return true;
  }
  const std::string& kind = a[from];
  if (kind == "at") {
    double x = 0, y = 0;
    if (from + 2 >= a.size() || !toNumber(a[from + 1], x) || !toNumber(a[from + 2], y)) {
      error = "at needs two numbers";
      return false;
    }
    out = UILocator::at({x, y});
    used = 3;
    return true;
  }
  if (from + 1 >= a.size()) {
    error = kind + " needs a value";
    return false;
  }
  used = 2;
  // "label" and "id" make the same locator; the driver matches either the accessibility label or
  // the identifier against it.
  if (kind == "label" || kind == "id") out = UILocator::label(a[from + 1]);
  else if (kind == "class") out = UILocator::className(a[from + 1]);
  else if (kind == "tag") out = UILocator::tagPath(a[from + 1]);
  else if (kind == "text") out = UILocator::text(a[from + 1]);
  else if (kind == "image") out = UILocator::image(a[from + 1]);
  else if (kind == "placeholder") out = UILocator::placeholder(a[from + 1]);
  else {
    error = "unknown locator '" + kind + "' (quote a text, or use label, class, tag, image, placeholder or at)";
    return false;
  }
  out.index = index(from + 2);
  return true;
}

}  // namespace

// An absolute path, or any path when no output folder is set, is used unchanged; otherwise a
// relative path is joined onto the output folder.
std::string ScriptRunner::outputPath(const std::string& path) const {
  std::filesystem::path p(path);
  if (p.is_absolute() || outputDir_.empty()) return path;
  return (std::filesystem::path(outputDir_) / p).string();
}

bool ScriptRunner::runCommand(const ScriptCommand& c, std::string& error, ScriptResult& result) {
  const auto& a = c.args;
  const std::string& n = c.name;
  // Checks only the argument count; each command validates the values itself.
  auto needArgs = [&](size_t count, const char* usage) {
    if (a.size() < count) {
      error = std::string("usage: ") + usage;
      return false;
    }
    return true;
  };
  // An absent argument gives the fallback and succeeds, whereas a present word that is not a
  // number fails with a message naming it.
  auto number = [&](size_t at, double fallback, double& out) {
    if (at >= a.size()) {
      out = fallback;
      return true;
    }
    if (!toNumber(a[at], out)) {
      error = "'" + a[at] + "' is not a number";
      return false;
    }
    return true;
  };

  if (n == "tap" || n == "double-tap" || n == "long-press") {
    UILocator loc;
    size_t used = 0;
    if (!parseLocator(c, 0, loc, used, error)) return false;
    bool ok = false;
    if (n == "tap") {
      ok = driver_.tap(loc);
    } else if (n == "double-tap") {
      ok = driver_.doubleTap(loc);
    } else {
      // Seconds come from the word after the locator, whose position `used` gives.
      double seconds = 1.6;
      if (!number(used, 1.6, seconds)) return false;
      ok = driver_.longPress(loc, seconds);
    }
    if (ok) return true;
    // To explain a failed tap, `coverOf` is asked for the view lying over a visible but
    // unreachable target. A point locator has no view; a missing or hidden view gives no cover
    // either, and the message then lists the texts on screen. `view` is dereferenced only when a
    // cover was found, and that implies the view exists.
    auto view = loc.kind == UILocator::Kind::Point ? nullptr : driver_.find(loc);
    if (auto cover = driver_.coverOf(view)) {
      error = loc.describe() + " is covered by " + cover->className() +
              (view->isUserInteractionEnabled() ? ", which would take the touch instead"
                                                : ", and no button or tap there would take the touch");
    } else {
      error = loc.describe() + " is not on the screen (showing " + joinTexts(driver_.texts()) + ")";
    }
    return false;
  }
  if (n == "swipe") {
    if (!needArgs(1, "swipe left|right|up|down [where]")) return false;
    SwipeDirection d;
    if (a[0] == "left") d = SwipeDirection::Left;
    else if (a[0] == "right") d = SwipeDirection::Right;
    else if (a[0] == "up") d = SwipeDirection::Up;
    else if (a[0] == "down") d = SwipeDirection::Down;
    else {
      error = "swipe goes left, right, up or down";
      return false;
    }
    std::optional<UILocator> on;
    // The optional locator starts at args[1], after the direction word.
    if (a.size() > 1) {
      UILocator loc;
      size_t used = 0;
      if (!parseLocator(c, 1, loc, used, error)) return false;
      on = loc;
    }
    if (!driver_.swipe(d, on)) {
      error = (on ? on->describe() : std::string("the window")) + " is not on the screen";
      return false;
    }
    return true;
  }
  if (n == "drag" || n == "pan") {
    if (!needArgs(4, "drag X1 Y1 X2 Y2 [seconds]")) return false;
    double v[5];
    for (size_t i = 0; i < 4; ++i) {
      if (!number(i, 0, v[i])) return false;
    }
    if (!number(4, 0.5, v[4])) return false;
    // Ten movement steps; "pan" holds still at the end point before lifting, while "drag" lifts at
    // once. Seconds default to 0.5.
    driver_.drag({v[0], v[1]}, {v[2], v[3]}, v[4], 10, n == "pan");
    return true;
  }
  if (n == "type") {
    if (!needArgs(1, "type \"text\"")) return false;
    if (!driver_.type(a[0])) {
      error = "nothing takes typing (no first responder)";
      return false;
    }
    return true;
  }
  if (n == "clear" || n == "return" || n == "delete") {
    bool ok = false;
    if (n == "clear") ok = driver_.clearText();
    else if (n == "return") ok = driver_.pressReturn();
    else {
      double count = 1;
      if (!number(0, 1, count)) return false;
      // A negative count deletes nothing, and one above kLargestCount is cut down to it, so the
      // int conversion stays defined.
      ok = driver_.deleteBackward(static_cast<int>(std::clamp(count, 0.0, kLargestCount)));
    }
    if (!ok) error = "nothing takes typing (no first responder)";
    return ok;
  }
  if (n == "key") {
    static const std::pair<const char*, UIHardwareKey> keys[] = {
        {"tab", UIHardwareKey::Tab},       {"shift-tab", UIHardwareKey::ShiftTab},
        {"return", UIHardwareKey::Return}, {"escape", UIHardwareKey::Escape},
        {"backspace", UIHardwareKey::Backspace}, {"delete", UIHardwareKey::Delete},
        {"left", UIHardwareKey::Left},     {"right", UIHardwareKey::Right},
        {"home", UIHardwareKey::Home},     {"end", UIHardwareKey::End},
        {"up", UIHardwareKey::Up},         {"down", UIHardwareKey::Down}};
    if (!needArgs(1, "key tab|shift-tab|return|escape|backspace|delete|left|right|home|end|up|down")) return false;
    // Words must match the table exactly; a known key that the driver reports as having done
    // nothing still fails.
    for (const auto& [word, key] : keys) {
      if (a[0] != word) continue;
      bool done = driver_.pressKey(key);
      if (!done) error = "the key " + a[0] + " did nothing here";
      return done;
    }
    error = "no key named \"" + a[0] + "\" (tab, shift-tab, return, escape, backspace, delete, left, right, home, end, up, down)";
    return false;
  }
  if (n == "expect" || n == "expect-not") {
    if (!needArgs(1, "expect \"text\"")) return false;
    // Queued work runs first, so updates posted by the previous command are on screen before the
    // check.
    driver_.runUntilIdle();
    bool shown = driver_.showsText(a[0]);
    if (n == "expect" && !shown) {
      error = "\"" + a[0] + "\" is not on the screen (showing " + joinTexts(driver_.texts()) + ")";
      return false;
    }
    if (n == "expect-not" && shown) {
      error = "\"" + a[0] + "\" is on the screen";
      return false;
    }
    return true;
  }
  if (n == "expect-image" || n == "expect-not-image") {
    if (!needArgs(1, "expect-image NAME")) return false;
    driver_.runUntilIdle();
    bool shown = driver_.find(UILocator::image(a[0])) != nullptr;
    // One test covers both forms: the command fails whenever presence differs from what its name
    // expects.
    if (shown != (n == "expect-image")) {
      error = "the image " + a[0] + (shown ? " is on the screen" : " is not on the screen");
      return false;
    }
    return true;
  }
  if (n == "expect-toast") {
    if (!needArgs(1, "expect-toast \"text\"")) return false;
    // Toasts are matched by substring and read as they are now, without running the loop first.
    for (const auto& t : driver_.toastTexts()) {
      if (t.find(a[0]) != std::string::npos) return true;
    }
    error = "no toast shows \"" + a[0] + "\" (toasts: " + joinTexts(driver_.toastTexts()) + ")";
    return false;
  }
  if (n == "wait") {
    if (!needArgs(1, "wait \"text\" [seconds]")) return false;
    double seconds = 5;
    if (!number(1, 5, seconds)) return false;
    if (!driver_.waitUntil([&] { return driver_.showsText(a[0]); }, seconds)) {
      // The message repeats the seconds argument as written, or "5" when it was left out.
      error = "\"" + a[0] + "\" did not show within " + (a.size() > 1 ? a[1] : std::string("5")) +
              " s (showing " + joinTexts(driver_.texts()) + ")";
      return false;
    }
    return true;
  }
  if (n == "pause") {
    // Real time with the run loop turning: pictures and replies that no text announces arrive.
    double seconds = 0;
    if (!needArgs(1, "pause SECONDS") || !number(0, 0, seconds)) return false;
    // The predicate is never true, so the wait always lasts the full clamped time of 0 to 60
    // seconds.
    driver_.waitUntil([] { return false; }, std::clamp(seconds, 0.0, 60.0));
    return true;
  }
  if (n == "press") {
    if (!needArgs(1, "press \"button title\" | press INDEX")) return false;
    double index = -1;
    // A bare number presses by position and a quoted one by title, so press "1" looks for a button
    // titled 1. The number goes to the driver unchanged after clamping and truncation; the driver
    // counts the box's choices from 0 and refuses negative numbers.
    bool byIndex = !c.quoted[0] && toNumber(a[0], index);
    if (byIndex ? !driver_.pressAlertButton(static_cast<long>(std::clamp(index, -1.0, kLargestCount))) : !driver_.pressAlertButton(a[0])) {
      error = "no alert button \"" + a[0] + "\" (alert shows " + joinTexts(driver_.alertTexts()) + ")";
      return false;
    }
    return true;
  }
  if (n == "advance") {
    double seconds = 0;
    if (!needArgs(1, "advance SECONDS") || !number(0, 0, seconds)) return false;
    if (seconds < 0) {
      error = "time only moves forward";
      return false;
    }
    driver_.advance(seconds);
    return true;
  }
  if (n == "idle") {
    driver_.runUntilIdle();
    return true;
  }
  if (n == "screenshot" || n == "dump") {
    if (!needArgs(1, n == "screenshot" ? "screenshot FILE.png [scale]" : "dump FILE.json")) return false;
    double scale = 1;
    if (n == "screenshot" && !number(1, 1, scale)) return false;
    // `dump` never reads a scale, so it keeps 1 and passes this check.
    if (scale <= 0 || scale > 4) {
      error = "the scale goes from above 0 to 4";
      return false;
    }
    std::string path = outputPath(a[0]);
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // Errors creating the folders are collected in `ec` and not reported here; a folder that could
    // not be made shows up as the write failing below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // A set `windowScreenshot` replaces the driver's own drawing and ignores `scale`.
    bool ok = n != "screenshot"   ? driver_.dumpTree(path)
              : windowScreenshot ? windowScreenshot(path)
                                 : driver_.screenshot(path, scale);
    if (!ok) {
      error = "cannot write " + path;
      return false;
    }
    result.files.push_back(path);
    return true;
  }
  if (n == "echo") {
    std::string text;
    // Arguments are joined by single spaces, so blanks inside quoted texts survive but runs of
    // blanks between words do not.
    for (const auto& w : a) text += (text.empty() ? "" : " ") + w;
    result.log.push_back(text);
    if (onLog) onLog(text);
    return true;
  }
  error = "unknown command '" + n + "'";
  return false;
}

ScriptResult ScriptRunner::run(const std::string& script) {
  ScriptResult result;
  std::vector<ScriptSyntaxError> syntax;
  auto commands = ScriptParser::parse(script, syntax);
  // Only the first syntax error is reported, and no command runs when any line is malformed.
  if (!syntax.empty()) {
    result.ok = false;
    result.failedLine = syntax.front().line;
    result.message = "line " + std::to_string(syntax.front().line) + ": " + syntax.front().message;
    return result;
  }
  for (const auto& c : commands) {
    std::string error;
    bool ok = runCommand(c, error, result);
    std::string line = "line " + std::to_string(c.line) + ": " + c.source;
    // The failing line is logged with its error before returning; commands after it never run.
    if (!ok) {
      result.ok = false;
      result.failedLine = c.line;
      result.message = "line " + std::to_string(c.line) + ": " + c.name + ": " + error;
      result.log.push_back(line + "  -- FAILED: " + error);
      if (onLog) onLog(result.log.back());
      return result;
    }
    result.log.push_back(line);
    if (onLog) onLog(line);
  }
  return result;
}

ScriptResult ScriptRunner::runFile(const std::string& path) {
  // Read in binary so the text reaches the parser unchanged; the parser treats '\r' as a blank.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScriptResult r;
    r.ok = false;
    r.message = "cannot read the script " + path;
    return r;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return run(buffer.str());
}
