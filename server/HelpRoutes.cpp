// "/Help/Index": the help page (outside "/api").
#include "Routes.h"

namespace {

// The page has the app's look twice over: a style sheet for browsers (margins, the app's sky, ink
// and slate on a pale cloud, cards, CJK type), and the same colours and sizes inline for the app's
// web view, which shows only inline presentation; there the "gap" line breaks, hidden in browsers,
// set the questions apart.
const char* const kHelpPage = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>帮助中心</title>
<style>
  body { margin: 0; background: #EEF4FA; color: #34495E;
         font-family: "PingFang SC", "Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif;
         line-height: 1.6; }
  main { max-width: 640px; margin: 0 auto; padding: 20px 16px 32px; }
  h1 { margin: 4px 0 16px; padding: 14px 16px; border-radius: 14px; background: #4AAEF2; color: #FFFFFF !important;
       text-align: center; font-size: 22px; letter-spacing: 2px; box-shadow: 0 3px 0 #2F8FD0; }
  section { margin: 0 0 12px; padding: 14px 16px; border-radius: 14px; background: #FFFFFF;
            box-shadow: 0 2px 6px rgba(52, 73, 94, 0.12); }
  h2 { margin: 0 0 6px; padding-left: 10px; border-left: 4px solid #FF9838; font-size: 17px; }
  p { margin: 0; color: #6B7F8E; font-size: 15px; }
  br.gap { display: none; }
</style>
</head>
<body>
<main>
<h1 style="color:#4AAEF2;font-size:22px;text-align:center">帮助中心</h1>
<br class="gap">
<section>
<h2 style="color:#34495E;font-size:17px">如何开始学习?</h2>
<p style="color:#6B7F8E;font-size:15px">登录后在"规划学习"中选择教材，按周完成老师布置的学习任务。</p>
</section>
<br class="gap">
<section>
<h2 style="color:#34495E;font-size:17px">能量块有什么用?</h2>
<p style="color:#6B7F8E;font-size:15px">每日签到可以获得能量块，能量块可以解锁学习周和随意学的单元。</p>
</section>
<br class="gap">
<section>
<h2 style="color:#34495E;font-size:17px">忘记密码怎么办?</h2>
<p style="color:#6B7F8E;font-size:15px">在登录页点击"忘记密码?"，用手机号接收验证码后设置新密码。</p>
</section>
<br class="gap">
<section>
<h2 style="color:#34495E;font-size:17px">怎样加入班级?</h2>
<p style="color:#6B7F8E;font-size:15px">在"我的班级"中搜索班级或扫描老师提供的二维码。</p>
</section>
</main>
</body>
</html>
)HTML";

}  // namespace

void registerHelpRoutes(Api& api) {
  api.page("/Help/Index", [](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(kHelpPage, "text/html; charset=utf-8");
  });
}
