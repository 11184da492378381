#pragma once
// The photo library's authorisation, as the image picker's screens ask it. The stand-in's
// answer is set by a test or a script (authorised by default). The album is the user's pictures
// folder, the one the image picker shows: $XDG_PICTURES_DIR, else the folder named in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else ~/Pictures. Saved pictures
// go there as IMG_000001.png, IMG_000002.png, ...
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIImage;

enum class PHAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class PHPhotoLibrary {
 public:
  static PHAuthorizationStatus authorizationStatus();
  static void setAuthorizationStatus(PHAuthorizationStatus status);
  // The album's folder ("" when there is no home folder to find it in), and the pictures saved
  // to it, oldest first.
  static std::string albumDirectory();
  static std::vector<std::string> savedPhotoPaths();
};

// Saves the picture to the album as a PNG file. The completion runs afterwards on the main queue
// with an empty error text on success, else the reason (no picture, access denied, not written).
void UIImageWriteToSavedPhotosAlbum(
    const std::shared_ptr<UIImage>& image,
    std::function<void(const std::shared_ptr<UIImage>& image, const std::string& error)> completion);
