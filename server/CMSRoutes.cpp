// "/CMS/...": pages outside "/api": the about page, and the course-type and learning-robot
// pages of the study-planning screen.
#include "Routes.h"

namespace {

// Served verbatim by "/CMS/About"; it is static HTML with no substitution.
const char* const kAboutPage = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>关于我们</title></head>
<body>
<h1>关于我们</h1>
<p>我们为中小学生和老师提供同步英语学习：教材、周计划、练习、测试、错题本和学习统计。</p>
<p>这是演示服务器提供的示例页面。</p>
</body>
</html>
)HTML";

// Replaces the five HTML-special characters; for example "a<b" becomes "a&lt;b". Callers use it on
// titles and on the user-given ename, never on `body`, which they pass as ready HTML.
std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The title is escaped once for <title> and once for <h1>; `body` is inserted as is.
void sendHtml(httplib::Response& res, const std::string& title, const std::string& body, int status = 200) {
  res.status = status;
  res.set_content("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>" +
                      htmlEscape(title) + "</title></head>\n<body>\n<h1>" + htmlEscape(title) + "</h1>\n" +
                      body + "</body>\n</html>\n",
                  "text/html; charset=utf-8");
}

struct CourseType {
  const char* ename;
  const char* title;
  const char* text;
};

// Looked up by an exact, case-sensitive match on ename.
const CourseType kCourseTypes[] = {
    {"bljs_yuyanshiying", "语言适应课程", "帮助刚开始学英语的同学熟悉字母、发音和课堂用语。"},
    {"bljs_jyb_1", "基础一级", "掌握最常用的词汇和句型，能听懂简单的课堂指令。"},
    {"bljs_jyb_2", "基础二级", "扩展日常话题词汇，能用简单句介绍自己和家人。"},
    {"bljs_jyb_3", "基础三级", "能读懂短小的故事，学会书写简单的句子。"},
    {"bljs_jyb_4", "基础四级", "综合练习听说读写，为升入年级课程做好准备。"},
    {"bjjs_sanjiban", "三年级班", "同步三年级教材，按周学习单词、句型和课文。"},
    {"bljs_sijiban", "四年级班", "同步四年级教材，加强阅读和听力练习。"},
    {"bljs_wunianji", "五年级班", "同步五年级教材，开始系统的语法知识点学习。"},
    {"bljs_liunianji", "六年级班", "同步六年级教材，复习小学阶段知识，衔接初中。"},
    {"bljs_qinianji", "七年级班", "同步七年级教材，词汇、语法和阅读并重。"},
    {"bljs_banianji", "八年级班", "同步八年级教材，加强写作和综合运用。"},
};

}  // namespace

void registerCMSRoutes(Api& api) {
  api.page("/CMS/About", [](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(kAboutPage, "text/html; charset=utf-8");
  });

  api.page("/CMS/ClassTypeInfo", [](const httplib::Request& req, httplib::Response& res) {
    // A missing parameter yields an empty string, which matches no entry and ends in the 404 page.
    const std::string ename = req.get_param_value("ename");
    for (const auto& c : kCourseTypes) {
      // Returning the void sendHtml call ends the handler at the first match.
      if (ename == c.ename) return sendHtml(res, c.title, std::string("<p>") + c.text + "</p>\n");
    }
    // The unknown name is echoed back escaped, so markup in the query shows as text.
    sendHtml(res, "课程介绍", "<p>没有找到课程：" + htmlEscape(ename) + "</p>\n", 404);
  });

  api.page("/CMS/learningRobotList", [](const httplib::Request&, httplib::Response& res) {
    sendHtml(res, "学习机器人",
             "<ul>\n<li>单词小助手：每天提醒你复习新学的单词。</li>\n"
             "<li>听力小助手：按周推送课文录音，跟读打分。</li>\n"
             "<li>错题小助手：整理错题，推荐相关知识点练习。</li>\n</ul>\n");
  });
}

