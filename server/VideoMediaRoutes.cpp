// "/media/video/<name>": the lesson clips the build encoded (clip1..4 at heights 90, 180 and 360,
// "clipN-H.mkv") and each clip's subtitles ("clipN.srt"). Only those names are served; a single
// byte range is answered (206), as players ask for them; several ranges get the whole clip (200).
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Routes.h"

namespace {

std::map<std::string, std::string> loadClips(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (int n = 1; n <= 4; ++n) {
    std::vector<std::string> names{"clip" + std::to_string(n) + ".srt"};
    for (int h : {90, 180, 360}) names.push_back("clip" + std::to_string(n) + "-" + std::to_string(h) + ".mkv");
    for (const auto& name : names) {
      std::ifstream in(dir + "/" + name, std::ios::binary);
      if (!in) continue;
      std::ostringstream body;
      body << in.rdbuf();
      files[name] = body.str();
    }
  }
  return files;
}

}  // namespace

void registerVideoMediaRoutes(Api& api) {
#ifdef KP_DEMO_VIDEO_DIR
  const std::string dir = KP_DEMO_VIDEO_DIR;
#else
  const std::string dir;
#endif
  auto files = std::make_shared<const std::map<std::string, std::string>>(loadClips(dir));
  api.pagesUnder("/media/video/", [files](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    auto it = files->find(name);
    if (it == files->end()) {
      res.status = 404;
      res.set_content("", "text/plain");
      return;
    }
    const bool srt = name.size() > 4 && name.compare(name.size() - 4, 4, ".srt") == 0;
    res.set_header("Accept-Ranges", "bytes");
    // The status is left to the server, which answers one range with 206 and that part, and
    // several with the whole clip (HttpServer).
    res.set_content(it->second, srt ? "application/x-subrip; charset=utf-8" : "video/x-matroska");
  });
}
