// "/Feedback/SubmitFeedback": the user's feedback, with three kind flags.
#include "Routes.h"

namespace {

constexpr std::size_t kMaxFeedback = 2000;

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
  if (content.empty()) return Reply::fail("请输入反馈内容");
  if (utf16Length(content) > kMaxFeedback) return Reply::fail("反馈内容不能超过2000个字");
  auto ui = flag(req, "UIOptimize");
  auto bug = flag(req, "IsBug");
  auto contentError = flag(req, "ContentError");
  if (!ui || !bug || !contentError) return Reply::fail("反馈类型不正确");
  ctx.db().run(
      "INSERT INTO feedback (user_id, ui_optimize, is_bug, content_error, content, created_at)"
      " VALUES (?, ?, ?, ?, ?, ?)",
      {req.userId, *ui, *bug, *contentError, content, ctx.now()});
  return Reply::ok(nullptr, "感谢您的反馈");
}

}  // namespace

void registerFeedbackRoutes(Api& api) {
  api.post("/Feedback/SubmitFeedback", Access::User,
           [&api](ApiRequest& req) { return submitFeedback(api, req); });
}
