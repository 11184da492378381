#include "uikit/PHPhotoLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIImage.h"

namespace {
PHAuthorizationStatus& photoStatus() {
  static PHAuthorizationStatus s = PHAuthorizationStatus::Authorized;
  return s;
}
}  // namespace

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() { return photoStatus(); }
void PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus status) { photoStatus() = status; }

std::string PHPhotoLibrary::albumDirectory() { return NSHomeDirectory() + "/Photos"; }

std::vector<std::string> PHPhotoLibrary::savedPhotoPaths() {
  std::vector<std::string> out;
  auto& files = NSFileManager::defaultManager();
  for (const auto& name : files.contentsOfDirectoryAtPath(albumDirectory()))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) out.push_back(albumDirectory() + "/" + name);
  // Names carry a zero-padded number, so their order is the order of saving.
  std::sort(out.begin(), out.end());
  return out;
}

void UIImageWriteToSavedPhotosAlbum(
    const std::shared_ptr<UIImage>& image,
    std::function<void(const std::shared_ptr<UIImage>& image, const std::string& error)> completion) {
  std::string error;
  auto status = PHPhotoLibrary::authorizationStatus();
  std::string png = image ? UIImagePNGRepresentation(image) : std::string();
  if (!image) {
    error = "no picture to save";
  } else if (status == PHAuthorizationStatus::Denied || status == PHAuthorizationStatus::Restricted) {
    error = "access to the photo album is denied";
  } else if (png.empty()) {
    error = "the picture could not be encoded";
  } else {
    auto& files = NSFileManager::defaultManager();
    const std::string dir = PHPhotoLibrary::albumDirectory();
    // One past the highest number saved so far, so no earlier picture is overwritten.
    long next = 1;
    for (const auto& path : PHPhotoLibrary::savedPhotoPaths()) {
      auto slash = path.find_last_of('/');
      const std::string file = path.substr(slash + 1);
      if (file.rfind("IMG_", 0) == 0) next = std::max(next, std::strtol(file.c_str() + 4, nullptr, 10) + 1);
    }
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%06ld.png", next);
    if (!files.createDirectoryAtPath(dir) || !files.createFileAtPath(dir + "/" + name, png, 0600))
      error = "the picture could not be written";
  }
  if (!completion) return;
  dispatch_async_main([image, error, completion = std::move(completion)] { completion(image, error); });
}
