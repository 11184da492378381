// Web pages at the server's root (outside "/api"): the help page and the about page, and the
// avatar pictures that user records point at.
#include <cstdint>
#include <vector>
#include <string>

#include "PngWriter.h"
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

// A round avatar: a disc in a colour taken from the name, a lighter head-and-shoulders shape.
std::string avatarPNG(const std::string& name, int size = 96) {
  const std::uint32_t h = PngWriter::crc32(name);
  const std::uint8_t r = 80 + (h & 0x7F), g = 80 + ((h >> 8) & 0x7F), b = 80 + ((h >> 16) & 0x7F);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t(size) * size * 4);
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x - c, dy = y - c;
      const bool inDisc = dx * dx + dy * dy <= c * c;
      const double hx = x - c, hy = y - size * 0.38;
      const bool head = hx * hx + hy * hy <= (size * 0.17) * (size * 0.17);
      const double sx = (x - c) / (size * 0.32), sy = (y - size * 0.92) / (size * 0.30);
      const bool shoulders = sx * sx + sy * sy <= 1.0;
      if (!inDisc) {
        pixels.insert(pixels.end(), {0, 0, 0, 0});
      } else if (head || shoulders) {
        pixels.insert(pixels.end(), {255, 250, 240, 255});
      } else {
        pixels.insert(pixels.end(), {r, g, b, 255});
      }
    }
  }
  return PngWriter::rgba(size, size, pixels);
}

void sendPage(httplib::Response& res, const char* html) {
  res.status = 200;
  res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

void registerPageRoutes(Api& api) {
  // Avatar pictures: a fixed set, "/media/avatar/a0.png" to "a7.png", plus the platform users'.
  constexpr int kAvatarCount = 8;
  // Accounts without a picture get one of the set, chosen by their id.
  api.context().db().run(
      "UPDATE users SET avatar = '/media/avatar/a' || (id % 8) || '.png' WHERE avatar = ''");

  api.page("/Help/Index", [](const httplib::Request&, httplib::Response& res) { sendPage(res, kHelpPage); });
  api.page("/CMS/About", [](const httplib::Request&, httplib::Response& res) { sendPage(res, kAboutPage); });

  std::vector<std::string> names;
  for (int i = 0; i < kAvatarCount; ++i) names.push_back("a" + std::to_string(i));
  names.push_back("qq-xiaoming-1001");
  names.push_back("wx-newpupil-01");
  for (const auto& name : names) {
    api.page("/media/avatar/" + name + ".png", [png = avatarPNG(name)](const httplib::Request&, httplib::Response& res) {
      res.status = 200;
      res.set_content(png, "image/png");
    });
  }
}
