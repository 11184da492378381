#include "Lib/audio/KpPlaylist.h"

#include <cstring>
#include <regex>

#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"

namespace {

std::string unescapeXML(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += std::strlen(to)) {
      s.replace(pos, std::strlen(from), to);
    }
  }
  return s;
}

}  // namespace

std::vector<std::string> KpPlaylist::read(const std::string& name) {
  std::vector<std::string> names;
  auto path = NSBundle::mainBundle().pathForResource(name, "plist");
  if (!path) return names;
  auto contents = NSFileManager::defaultManager().contentsAtPath(*path);
  if (!contents) return names;
  // The playlist is a property list holding one array of strings.
  static const std::regex entry(R"(<string>([^<]*)</string>)");
  for (std::sregex_iterator it(contents->begin(), contents->end(), entry), end; it != end; ++it) {
    std::string track = unescapeXML((*it)[1].str());
    if (!track.empty()) names.push_back(track);
  }
  return names;
}
