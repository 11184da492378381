/*
 * Keeps an access token in user defaults next to an expiry stored as local-time text.
 * getAccess_tokenfinishBlock hands the stored token to the block while that time is still ahead.
 * Otherwise requestToken asks Kp_SeversRequset for a new token, stores it with its new expiry and
 * calls the same block. The block lives in finishBlock_, so a second call before the reply
 * replaces the first block.
 */
#include "Kp_CountTool.h"

#include <cstdio>
#include <ctime>

#include "Kp_SeversRequset.h"
#include "foundation/Clock.h"
#include "foundation/NSUserDefaults.h"

std::string Kp_CountTool::fmtStringFromDate(double time) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  // Local time, matching mktime in fmtDateFromString, so a written expiry reads back as the same
  // second.
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::optional<double> Kp_CountTool::fmtDateFromString(const std::string& text) {
  std::tm tm{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
  // Text left after the seconds, such as a zone suffix, makes the whole string unreadable, just as
  // a failed parse does.
  if (!end || *end != '\0') return std::nullopt;
  // Lets mktime decide daylight saving for that date instead of assuming standard time.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<double>(t);
}

bool Kp_CountTool::compareTime(double time) { return time < RealClock().now(); }

void Kp_CountTool::getAccess_tokenfinishBlock(FinishBlock block) {
  finishBlock_ = std::move(block);
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const std::string expires = defaults.stringForKey("expires_in");
  // An unreadable or past expiry, or an empty stored token, falls through to a fetch.
  if (auto time = fmtDateFromString(expires); time && !compareTime(*time)) {
    const std::string token = defaults.stringForKey("access_token");
    if (!token.empty()) {
      if (finishBlock_) finishBlock_(token);
      return;
    }
  }
  requestToken();
}

void Kp_CountTool::requestToken() {
  // Captured in both blocks, which keeps this tool alive until the reply or the failure has been
  // handled.
  auto self = shared_from_this();
  Kp_SeversRequset::create()->requesetWithAccess_tokenAndsuccess(
      [self](const Value& reply) {
        const Value& data = valueFor(reply, "data");
        const Value& token = valueFor(data, "access_token");
        auto& defaults = NSUserDefaults::standardUserDefaults();
        if (!token.is_string() || token.get<std::string>().empty()) {
          if (self->finishBlock_) self->finishBlock_(std::nullopt);
          return;
        }
        const Value& lifetime = valueFor(data, "expires_in");
        // Example: a lifetime of 7200 gives an expiry of now plus 7200 s. A lifetime of zero, a
        // negative one or one that is not a number falls back to kDefaultLifetime.
        double seconds = lifetime.is_number() && floatValue(lifetime) > 0 ? floatValue(lifetime) : kDefaultLifetime;
        // Only whole seconds survive the text format, so the stored expiry may fall up to a second
        // earlier.
        defaults.setObject(fmtStringFromDate(RealClock().now() + seconds), "expires_in");
        defaults.setObject(token, "access_token");
        if (self->finishBlock_) self->finishBlock_(token.get<std::string>());
      },
      [self](const std::optional<HTTPError>&) {
        if (self->finishBlock_) self->finishBlock_(std::nullopt);
      });
}
