#include "Lib/audio/KpPlaylist.h"

#include <string_view>

#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"

namespace {

// The text with the five XML entities replaced, in one pass.
std::string unescapeXML(std::string_view s) {
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&') {
      for (const auto& [from, to] : entities) {
        if (s.substr(i, from.size()) == from) {
          out.push_back(to);
          i += from.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(s[i++]);
  }
  return out;
}

}  // namespace

std::vector<std::string> KpPlaylist::read(const std::string& name) {
  std::vector<std::string> names;
  auto path = NSBundle::mainBundle().pathForResource(name, "plist");
  if (!path) return names;
  auto contents = NSFileManager::defaultManager().contentsAtPath(*path);
  if (!contents) return names;
  // The playlist is a property list holding one array of strings: the text of each
  // <string>...</string> without mark-up inside is a track. One pass, however long the file.
  static constexpr std::string_view open = "<string>";
  static constexpr std::string_view close = "</string>";
  const std::string_view text(contents->data(), contents->size());
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
    const std::size_t start = at + open.size();
    const std::size_t lt = text.find('<', start);
    if (lt == std::string_view::npos) break;
    if (text.substr(lt, close.size()) == close) {
      std::string track = unescapeXML(text.substr(start, lt - start));
      if (!track.empty()) names.push_back(std::move(track));
      at = lt + close.size();
    } else {
      at = lt;  // mark-up inside: not an entry; look again from that '<'
    }
  }
  return names;
}
