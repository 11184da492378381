// Pictures and pages the account screens open: a user's referral QR code (its text is the
// referral id, so scanning it is enough to bind), uploaded avatars, and the course-type and
// learning-robot pages of the study-planning screen.
#include <qrencode.h>

#include <memory>
#include <vector>

#include "AccountScreens.h"
#include "PngWriter.h"
#include "crypto/Base64.h"

namespace {

// Each QR module is drawn as an 8 by 8 block inside a white border 4 modules wide: a code 25
// modules wide becomes (25 + 8) × 8 = 264 pixels a side.
constexpr int kModulePixels = 8;
constexpr int kQuietModules = 4;

// The QR code of `text` as a PNG, or "" when it cannot be made.
std::string qrPng(const std::string& text) {
  // Version 0 lets the library choose the smallest symbol that holds the text at level M; the
  // unique_ptr frees the code on every return.
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
  if (!code) return {};
  const int modules = code->width + 2 * kQuietModules;
  const int size = modules * kModulePixels;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size, 255);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // Only the lowest bit of each module byte marks it dark; every other module stays at the
      // white 255.
      if (!(code->data[y * code->width + x] & 1)) continue;
      const int px = (x + kQuietModules) * kModulePixels, py = (y + kQuietModules) * kModulePixels;
      for (int dy = 0; dy < kModulePixels; ++dy) {
        // One 8-pixel run for each pixel row of the module, shifted by the border.
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(py + dy) * size + px, kModulePixels, 0);
      }
    }
  }
  return PngWriter::grey(size, size, pixels);
}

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

// The title is escaped for both places it appears, but body goes in as given, so callers must
// escape any text that did not come from this file.
void sendHtml(httplib::Response& res, const std::string& title, const std::string& body, int status = 200) {
  res.status = status;
  res.set_content("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>" +
                      htmlEscape(title) + "</title></head>\n<body>\n<h1>" + htmlEscape(title) + "</h1>\n" +
                      body + "</body>\n</html>\n",
                  "text/html; charset=utf-8");
}

void notFound(httplib::Response& res) {
  res.status = 404;
  res.set_content("", "text/plain");
}

struct CourseType {
  const char* ename;
  const char* title;
  const char* text;
};

// Searched in order by the ename query value; titles and texts go into the page unescaped.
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

void registerAccountMediaRoutes(Api& api) {
  api.pagesUnder("/media/referrer/", [&api](const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    const std::string suffix = ".png";
    // The name must end in .png and have something before it: abc.png asks for referrer abc, while
    // .png alone or abc.jpg is not found.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return notFound(res);
    }
    const std::string referrer = name.substr(0, name.size() - suffix.size());
    // A malformed name, an unknown referrer and a failed encoding all give the same empty 404.
    if (!api.context().db().queryOne("SELECT 1 FROM users WHERE referrer = ?", {referrer})) return notFound(res);
    const std::string png = qrPng(referrer);
    if (png.empty()) return notFound(res);
    res.status = 200;
    res.set_content(png, "image/png");
  });

  api.pagesUnder("/media/upload/avatar/", [&api](const httplib::Request& req, httplib::Response& res) {
    auto row = api.context().db().queryOne("SELECT data FROM avatar_uploads WHERE name = ?",
                                           {std::string(req.matches[1])});
    if (!row) return notFound(res);
    // Avatars are kept as Base64 text; data that does not decode is answered as not found, and
    // what decodes is always labelled JPEG.
    auto bytes = Base64::decode((*row)["data"].get<std::string>());
    if (!bytes) return notFound(res);
    res.status = 200;
    res.set_content(*bytes, "image/jpeg");
  });

  api.page("/CMS/ClassTypeInfo", [](const httplib::Request& req, httplib::Response& res) {
    const std::string ename = req.get_param_value("ename");
    for (const auto& c : kCourseTypes) {
      if (ename == c.ename) return sendHtml(res, c.title, std::string("<p>") + c.text + "</p>\n");
    }
    // No match shows a 404 page that echoes the requested name, escaped because it comes from the
    // request.
    sendHtml(res, "课程介绍", "<p>没有找到课程：" + htmlEscape(ename) + "</p>\n", 404);
  });

  api.page("/CMS/learningRobotList", [](const httplib::Request&, httplib::Response& res) {
    sendHtml(res, "学习机器人",
             "<ul>\n<li>单词小助手：每天提醒你复习新学的单词。</li>\n"
             "<li>听力小助手：按周推送课文录音，跟读打分。</li>\n"
             "<li>错题小助手：整理错题，推荐相关知识点练习。</li>\n</ul>\n");
  });
}

// Registers each account-screen route group in turn, the media routes of this file last.
void registerAccountScreens(Api& api) {
  registerSmsRoutes(api);
  registerRegionRoutes(api);
  registerAccountScreenRoutes(api);
  registerProfileRoutes(api);
  registerAccountMediaRoutes(api);
}
