// "/Feedback/SubmitFeedback": the user's feedback, with three kind flags; a bounded number a day.
// The same feedback sent again soon after (its reply lost on the way) is stored once.
#include <ctime>
#include <string_view>

#include "Routes.h"

namespace {

constexpr std::size_t kMaxFeedback = 2000;
// Far more than anyone writes in a day; it bounds what one account can store.
constexpr long long kMaxFeedbackPerDay = 20;
// How long an identical feedback counts as the one sent before, sent again.
constexpr long long kRepeatSeconds = 5 * 60;
const char* const kThanks = "感谢您的反馈";

// The start of the local day that holds `now`.
long long startOfDay(long long now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local));
}

// Nothing but blanks: spaces, tabs, line breaks, the ideographic space.
bool blank(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    if (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n') {
      rest.remove_prefix(1);
    } else if (rest.starts_with("\xE3\x80\x80")) {
      rest.remove_prefix(3);
    } else {
      return false;
    }
  }
  return true;
}

// "1" or "0"; anything else is refused.
std::optional<long long> flag(const ApiRequest& req, const char* name) {
  const std::string v = req.fields.trimmed(name);
  if (v.empty() || v == "0") return 0;
  if (v == "1") return 1;
  return std::nullopt;
}

Reply submitFeedback(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  const std::string content = req.field("Content");
  if (blank(content)) return Reply::fail("请输入反馈内容");
  if (utf16Length(content) > kMaxFeedback) return Reply::fail("反馈内容不能超过2000个字");
  auto ui = flag(req, "UIOptimize");
  auto bug = flag(req, "IsBug");
  auto contentError = flag(req, "ContentError");
  if (!ui || !bug || !contentError) return Reply::fail("反馈类型不正确");
  auto& db = ctx.db();
  const long long now = ctx.now();
  return inTransaction(db, [&] {
    if (db.queryOne("SELECT 1 FROM feedback WHERE user_id = ? AND created_at >= ? AND content = ? AND ui_optimize = ?"
                    " AND is_bug = ? AND content_error = ? LIMIT 1",
                    {req.userId, now - kRepeatSeconds, content, *ui, *bug, *contentError})) {
      return Reply::ok(nullptr, kThanks);
    }
    auto today = db.queryOne("SELECT COUNT(*) AS n FROM feedback WHERE user_id = ? AND created_at >= ?",
                             {req.userId, startOfDay(now)});
    if (longLongValue(valueFor(*today, "n")) >= kMaxFeedbackPerDay) {
      return Reply::fail("今天的反馈已经很多了，请明天再提交");
    }
    db.run(
        "INSERT INTO feedback (user_id, ui_optimize, is_bug, content_error, content, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {req.userId, *ui, *bug, *contentError, content, now});
    return Reply::ok(nullptr, kThanks);
  });
}

}  // namespace

void registerFeedbackRoutes(Api& api) {
  api.postWrite("/Feedback/SubmitFeedback", Access::User,
           [&api](ApiRequest& req) { return submitFeedback(api, req); });
}
