/*
 * Supplies the text of the windowless driver script and a fresh folder per run for its output. The
 * two calls are independent of each other.
 */
#include "support/KpHeadlessTour.h"

#include <stdlib.h>

#include <string>
#include <vector>

std::string KpHeadlessTour::script() {
  // The advance steps give the start-up requests time to answer before the first screenshot. The
  // log-in tap with no phone number entered must raise the phone-number toast.
  return R"(# The first screens of a fresh install, without a window.
# The start-up requests answer (or fail, with a short toast) before anything is tapped.
advance 2
screenshot 01-choice.png
tap label "学生"
advance 0.5
screenshot 02-login.png
tap "登录"
expect-toast "请输入正确的手机号"
screenshot 03-login-check.png
advance 2
tap "注册"
advance 0.5
screenshot 04-register.png
)";
}

std::string KpHeadlessTour::makeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp rewrites the six X's in place, hence the
  // writable, NUL-terminated copy in a vector.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kp-app-tour-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // When mkdtemp fails, "" is returned and no folder exists.
  if (!::mkdtemp(buffer.data())) return {};
  return buffer.data();
}
