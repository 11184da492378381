// "/videocloud/playinfo": the video cloud's play information of one video, as the cloud's player
// SDK asks for it. It stands in for an outside service, so it answers in that service's own form
// rather than the app's envelope: a signed request from the configured account gets
// {status, statusinfo} for an unknown video, else {status 0, defaultquality, qualities [{quality,
// desp, playurl}]} with absolute URLs on the host the request reached; anything unsigned, wrongly
// signed, from another account or with a time more than five minutes off gets HTTP 403 {"error"}.
#include <cctype>
#include <cstdlib>
#include <string>

#include "Routes.h"
#include "crypto/ConstantTime.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"

namespace {

constexpr long long kTimeWindow = 300;

void answer(httplib::Response& res, int status, const Value& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

bool plausibleHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (unsigned char c : host) {
    if (!std::isalnum(c) && c != '.' && c != ':' && c != '-' && c != '[' && c != ']') return false;
  }
  return true;
}

std::optional<long long> wholeSeconds(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return std::nullopt;
  }
  return std::stoll(text);
}

// Why the request is refused, or nullopt when it is signed by the configured account.
std::optional<std::string> refusal(const ServerContext& ctx, const httplib::Request& req) {
  const auto& options = ctx.options();
  const std::string userId = req.get_param_value("userid");
  const std::string videoId = req.get_param_value("videoid");
  const std::string timeText = req.get_param_value("time");
  const std::string salt = req.get_param_value("salt");
  const std::string hash = req.get_param_value("hash");
  if (options.videoCloudUserId.empty() || options.videoCloudApiKey.empty()) return "service not configured";
  if (!ConstantTime::equals(userId, options.videoCloudUserId)) return "unknown account";
  const auto time = wholeSeconds(timeText);
  if (!time || std::llabs(*time - ctx.now()) > kTimeWindow) return "request time out of range";
  if (salt.empty() || salt.size() > 64) return "bad salt";
  const std::string signed_ = "userid=" + userId + "&videoid=" + videoId + "&time=" + timeText + "&salt=" + salt;
  const std::string expected = Hex::lower(Digest::hmacSha256(options.videoCloudApiKey, signed_));
  std::string given = hash;
  for (auto& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!ConstantTime::equals(given, expected)) return "bad signature";
  return std::nullopt;
}

}  // namespace

void registerVideocloudRoutes(Api& api) {
  api.page("/videocloud/playinfo", [&api](const httplib::Request& req, httplib::Response& res) {
    auto& ctx = api.context();
    if (auto why = refusal(ctx, req)) return answer(res, 403, Value{{"error", *why}});
    auto& db = ctx.db();
    const std::string videoId = req.get_param_value("videoid");
    auto video = db.queryOne("SELECT id, clip, cloud_status, default_quality, test_only FROM videos WHERE id = ?", {videoId});
    if (!video || (longLongValue(valueFor(*video, "test_only")) == 1 && !ctx.testHooks()) ||
        longLongValue(valueFor(*video, "clip")) == 0) {
      return answer(res, 200, Value{{"status", 1}, {"statusinfo", "视频不存在"}});
    }
    std::string host = req.get_header_value("Host");
    if (!plausibleHost(host)) host = "127.0.0.1";
    const std::string clip = "http://" + host + "/media/video/clip" + std::to_string(longLongValue(valueFor(*video, "clip")));
    Value qualities = Value::array();
    for (const auto& q : db.query("SELECT quality, desp, height FROM video_qualities WHERE video_id = ? ORDER BY id", {videoId})) {
      qualities.push_back(Value{{"quality", longLongValue(valueFor(q, "quality"))},
                                {"desp", stringValue(valueFor(q, "desp"))},
                                {"playurl", clip + "-" + std::to_string(longLongValue(valueFor(q, "height"))) + ".mkv"}});
    }
    answer(res, 200,
           Value{{"status", longLongValue(valueFor(*video, "cloud_status"))},
                 {"statusinfo", "正常"},
                 {"defaultquality", longLongValue(valueFor(*video, "default_quality"))},
                 {"qualities", qualities}});
  });
}
