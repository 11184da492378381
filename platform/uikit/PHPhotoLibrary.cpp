/*
 * Keeps a process-wide photo authorisation status, finds the album folder from the environment and
 * the XDG user-dirs file, and saves images there as numbered PNG files. Saving checks the image,
 * the status, the encoding and the folder, in that order. It then takes a number one past the
 * highest already saved and reports the outcome on the main queue.
 */
#include "uikit/PHPhotoLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIImage.h"

namespace {
PHAuthorizationStatus& photoStatus() {
  // Shared by every caller for the life of the process; it starts as Authorized until
  // setAuthorizationStatus changes it.
  static PHAuthorizationStatus s = PHAuthorizationStatus::Authorized;
  return s;
}
}  // namespace

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() { return photoStatus(); }
void PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus status) { photoStatus() = status; }

namespace {

std::string environmentText(const char* name) {
  // An unset variable reads as "".
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The folder user-dirs.dirs names for pictures: `XDG_PICTURES_DIR="$HOME/Pictures"`, a path that
// is absolute or starts with $HOME; "" when the file names none.
std::string picturesFromUserDirs(const std::string& home) {
  std::string config = environmentText("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    // Only lines that start with the key count, and the first usable one wins.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // Quotes are stripped only when they stand at both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // "$HOME/Pictures" becomes the home folder plus "/Pictures".
    if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
    // Other values, such as relative paths, are skipped and the search goes on to later lines.
    if (!value.empty() && value.front() == '/') return value;
  }
  return "";
}

}  // namespace

std::string PHPhotoLibrary::albumDirectory() {
  // The variable is taken as it stands, without any check that the path exists.
  if (std::string dir = environmentText("XDG_PICTURES_DIR"); !dir.empty()) return dir;
  std::string home = environmentText("HOME");
  // Without HOME neither the config file nor ~/Pictures can be found, so the album is "".
  if (home.empty()) return "";
  if (std::string dir = picturesFromUserDirs(home); !dir.empty()) return dir;
  return home + "/Pictures";
}

std::vector<std::string> PHPhotoLibrary::savedPhotoPaths() {
  std::vector<std::string> out;
  const std::string dir = albumDirectory();
  if (dir.empty()) return out;
  // A name qualifies only with something between "IMG_" and ".png", since "IMG_.png" alone is
  // exactly 8 characters long.
  auto& files = NSFileManager::defaultManager();
  // The album also holds the user's own pictures: those saved here are named IMG_<number>.png.
  for (const auto& name : files.contentsOfDirectoryAtPath(dir))
    if (name.rfind("IMG_", 0) == 0 && name.size() > 8 && name.compare(name.size() - 4, 4, ".png") == 0)
      out.push_back(dir + "/" + name);
  // Names carry a zero-padded number, so their order is the order of saving.
  std::sort(out.begin(), out.end());
  return out;
}

void UIImageWriteToSavedPhotosAlbum(
    const std::shared_ptr<UIImage>& image,
    std::function<void(const std::shared_ptr<UIImage>& image, const std::string& error)> completion) {
  std::string error;
  auto status = PHPhotoLibrary::authorizationStatus();
  // Encoding happens before the checks, but its result is judged only after the image and the
  // status pass.
  std::string png = image ? UIImagePNGRepresentation(image) : std::string();
  if (!image) {
    error = "no picture to save";
  } else if (status == PHAuthorizationStatus::Denied || status == PHAuthorizationStatus::Restricted) {
    error = "access to the photo album is denied";
  } else if (png.empty()) {
    error = "the picture could not be encoded";
  } else if (PHPhotoLibrary::albumDirectory().empty()) {
    error = "there is no pictures folder (HOME is not set)";
  } else {
    auto& files = NSFileManager::defaultManager();
    const std::string dir = PHPhotoLibrary::albumDirectory();
    // One past the highest number saved so far, so no earlier picture is overwritten.
    long next = 1;
    for (const auto& path : PHPhotoLibrary::savedPhotoPaths()) {
      auto slash = path.find_last_of('/');
      const std::string file = path.substr(slash + 1);
      // strtol reads the digits after "IMG_": IMG_000041.png gives 41, so next becomes 42, while a
      // name without digits reads as 0 and leaves next unchanged.
      if (file.rfind("IMG_", 0) == 0) next = std::max(next, std::strtol(file.c_str() + 4, nullptr, 10) + 1);
    }
    char name[32];
    // The number is padded to six digits, so the first save is IMG_000001.png.
    std::snprintf(name, sizeof name, "IMG_%06ld.png", next);
    // The folder is created first; the file is written readable and writable by its owner only.
    if (!files.createDirectoryAtPath(dir) || !files.createFileAtPath(dir + "/" + name, png, 0600))
      error = "the picture could not be written";
  }
  if (!completion) return;
  // The completion runs later on the main queue, on failure as well as success, with copies of the
  // image pointer and the error text.
  dispatch_async_main([image, error, completion = std::move(completion)] { completion(image, error); });
}
