#pragma once
// A playlist of the package: a property list file holding one array of track names ("music" for
// the tab screen's background music, "music2" for the exam pager's).
#include <string>
#include <vector>

class KpPlaylist {
 public:
  // The track names of a playlist file of the package; empty when missing or unreadable.
  static std::vector<std::string> read(const std::string& name);
};
