#pragma once
// The pictures the image picker offers as the phone's photo album: those in the user's pictures
// folder (PHPhotoLibrary::albumDirectory(), where saved pictures go too: $XDG_PICTURES_DIR, else
// the one named in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures), or, when that holds none,
// the demo pictures of the app package ("DemoPhotos"). Only PNG and JPEG files directly in the folder
// count, newest first, at most `limit` of them.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "quartz/CGGeometry.h"

class UIImage;

class PhotoAlbum {
 public:
  static std::string picturesDirectory();
  static std::string demoDirectory();
  // The pictures of a folder, newest first.
  static std::vector<std::string> picturesIn(const std::string& folder, std::size_t limit);
  // What the album shows.
  static std::vector<std::string> photoPaths(std::size_t limit = 120);
  // A square thumbnail, `side` x 2 pixels a side (sharp on a window at scale 2), filled by the
  // picture's middle and named like the file without its extension; null when the file holds no
  // picture.
  static std::shared_ptr<UIImage> thumbnail(const std::string& path, double side);
};
