// "/Help/Index": the help page (outside "/api").
#include "Routes.h"

namespace {

const char* const kHelpPage = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>帮助中心</title></head>
<body>
<h1>帮助中心</h1>
<h2>如何开始学习?</h2>
<p>登录后在"规划学习"中选择教材，按周完成老师布置的学习任务。</p>
<h2>能量块有什么用?</h2>
<p>每日签到可以获得能量块，能量块可以解锁学习周和随意学的单元。</p>
<h2>忘记密码怎么办?</h2>
<p>在登录页点击"忘记密码?"，用手机号接收验证码后设置新密码。</p>
<h2>怎样加入班级?</h2>
<p>在"我的班级"中搜索班级或扫描老师提供的二维码。</p>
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
