/*
 * Keeps one application object for the process. It holds the delegate, its windows weakly in
 * registration order, the key window, the first responder, URL handlers by scheme and a list of
 * every URL passed to openURL. reset puts all of these back to their defaults.
 */
#include "uikit/UIApplication.h"

#include <algorithm>
#include <cctype>

#include "uikit/UIKeyboard.h"
#include "uikit/UIWindow.h"

UIApplication& UIApplication::sharedApplication() {
  // Held by a shared pointer so that the responder base works as for any other responder.
  static std::shared_ptr<UIApplication> app(new UIApplication());
  return *app;
}

bool UIApplication::launch(const Value& options) {
  // Without a delegate, launch reports failure.
  if (!delegate_) return false;
  return delegate_->application_didFinishLaunchingWithOptions(*this, options);
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
  std::vector<std::shared_ptr<UIWindow>> out;
  // Windows that no longer exist are skipped; the rest keep registration order.
  for (auto& w : windows_)
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

std::shared_ptr<UIWindow> UIApplication::lastWindow() const {
  auto all = windows();
  // This is the most recently registered window that still exists.
  return all.empty() ? nullptr : all.back();
}

void UIApplication::registerWindow(const std::shared_ptr<UIWindow>& w) {
  if (!w) return;
  // Registering the same window twice is a no-op and keeps its first position.
  for (auto& existing : windows_)
    if (existing.lock() == w) return;
  // Expired entries are pruned on each new registration.
  std::erase_if(windows_, [](const std::weak_ptr<UIWindow>& x) { return x.expired(); });
  windows_.push_back(w);
}

void UIApplication::unregisterWindow(const UIWindow* w) {
  // Expired entries are removed as well as the given window.
  std::erase_if(windows_, [w](const std::weak_ptr<UIWindow>& x) {
    auto s = x.lock();
    return !s || s.get() == w;
  });
}

void UIApplication::registerURLHandler(const std::string& scheme, URLHandler handler) {
  // Registering a scheme again replaces its handler in place.
  for (auto& [s, h] : handlers_)
    if (s == scheme) {
      h = std::move(handler);
      return;
    }
  handlers_.emplace_back(scheme, std::move(handler));
}

// The scheme is the text before the first colon, lowercased. A URL with no colon, a leading colon,
// or any character other than letters, digits, '+', '-' or '.' gets no scheme. For example,
// "Mailto:x" gives "mailto".
static std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string s = url.substr(0, colon);
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool UIApplication::canOpenURL(const std::string& url) const {
  auto scheme = schemeOf(url);
  for (auto& [s, h] : handlers_)
    if (s == scheme) return true;
  return false;
}

bool UIApplication::openURL(const std::string& url) {
  // Every URL is recorded, even one no handler takes.
  opened_.push_back(url);
  auto scheme = schemeOf(url);
  for (auto& [s, h] : handlers_)
    if (s == scheme && h) return h(url);
  return false;
}

UIApplication::~UIApplication() { reset(); }

void UIApplication::setFirstResponder(const std::shared_ptr<UIResponder>& r) {
  firstResponder_ = r;
  // The keyboard is told of every change, including a change to null.
  UIKeyboard::firstResponderChanged();
}

void UIApplication::reset() {
  delegate_.reset();
  windows_.clear();
  key_.reset();
  firstResponder_.reset();
  handlers_.clear();
  opened_.clear();
  statusBarHidden = false;
  statusBarStyle = UIStatusBarStyle::Default;
  statusBarOrientation = UIInterfaceOrientationPortrait;
  networkActivityIndicatorVisible = false;
  idleTimerDisabled = false;
  applicationIconBadgeNumber = 0;
}
