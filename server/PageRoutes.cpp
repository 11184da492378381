// Web pages at the server's root (outside "/api"): the help page and the about page, and the
// avatar pictures that user records point at.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>
#include <string>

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

// ---- A small PNG writer: RGBA, no compression (stored deflate blocks), so no library is needed.

std::uint32_t crc32(const std::string& bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putBE32(std::string& out, std::uint32_t v) {
  out.push_back(char(v >> 24));
  out.push_back(char(v >> 16));
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  putBE32(png, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  png += typed;
  putBE32(png, crc32(typed));
}

std::string zlibStored(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t pos = 0;
  do {
    const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(char(len & 0xFF));
    out.push_back(char(len >> 8));
    out.push_back(char(~len & 0xFF));
    out.push_back(char((~len >> 8) & 0xFF));
    out.append(raw, pos, len);
    pos += len;
  } while (pos < raw.size());
  putBE32(out, adler32(raw));
  return out;
}

// A round avatar: a disc in a colour taken from the name, a lighter head-and-shoulders shape.
std::string avatarPNG(const std::string& name, int size = 96) {
  const std::uint32_t h = crc32(name);
  const int r = 80 + int(h & 0x7F), g = 80 + int((h >> 8) & 0x7F), b = 80 + int((h >> 16) & 0x7F);
  std::string raw;
  raw.reserve(std::size_t(size) * (size * 4 + 1));
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < size; ++x) {
      const double dx = x - c, dy = y - c;
      const bool inDisc = dx * dx + dy * dy <= c * c;
      const double hx = x - c, hy = y - size * 0.38;
      const bool head = hx * hx + hy * hy <= (size * 0.17) * (size * 0.17);
      const double sx = (x - c) / (size * 0.32), sy = (y - size * 0.92) / (size * 0.30);
      const bool shoulders = sx * sx + sy * sy <= 1.0;
      if (!inDisc) {
        raw.append(4, '\0');
      } else if (head || shoulders) {
        raw.push_back(char(255)), raw.push_back(char(250)), raw.push_back(char(240)), raw.push_back(char(255));
      } else {
        raw.push_back(char(r)), raw.push_back(char(g)), raw.push_back(char(b)), raw.push_back(char(255));
      }
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  putBE32(ihdr, std::uint32_t(size));
  putBE32(ihdr, std::uint32_t(size));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", "");
  return png;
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
