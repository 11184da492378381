#pragma once
// Files and the app's folders. The data folder (the app's "home") holds defaults.json,
// credentials, Documents/ and Caches/; it is set once at start-up or per test.
#include <optional>
#include <string>
#include <vector>

class NSFileManager {
 public:
  static NSFileManager& defaultManager();

  bool fileExistsAtPath(const std::string& path) const;
  bool isDirectory(const std::string& path) const;
  bool createDirectoryAtPath(const std::string& path) const;  // with intermediate folders
  bool removeItemAtPath(const std::string& path) const;       // file or whole folder
  std::optional<std::string> contentsAtPath(const std::string& path) const;
  // Writes through a temporary file in the same folder and renames it over `path`, so a crash
  // leaves either the old or the new file, never a torn one. `mode` is the file's permissions.
  bool createFileAtPath(const std::string& path, const std::string& contents, unsigned mode = 0644) const;
  std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path) const;
  long long fileSize(const std::string& path) const;
};

// The app's data folder; setting it creates it with Documents/ and Caches/.
void setNSHomeDirectory(const std::string& path);
std::string NSHomeDirectory();
std::string NSDocumentsDirectory();
std::string NSCachesDirectory();
std::string NSTemporaryDirectory();
// "a" + "/" + "b" without doubling the separator.
std::string stringByAppendingPathComponent(const std::string& base, const std::string& component);
// Last component of a path ("a/b.mp3" -> "b.mp3"; "" for "" and "/").
std::string lastPathComponent(const std::string& path);
std::string pathExtension(const std::string& path);
