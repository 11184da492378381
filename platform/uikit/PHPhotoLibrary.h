#pragma once
// The photo library's authorisation, as the image picker's screens ask it. The stand-in's
// answer is set by a test or a script (authorised by default). Saved pictures go to the
// album, a folder "Photos" in the app's data folder.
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
  // The album's folder, and the pictures saved to it, oldest first.
  static std::string albumDirectory();
  static std::vector<std::string> savedPhotoPaths();
};

// Saves the picture to the album as a PNG file. The completion runs afterwards on the main queue
// with an empty error text on success, else the reason (no picture, access denied, not written).
void UIImageWriteToSavedPhotosAlbum(
    const std::shared_ptr<UIImage>& image,
    std::function<void(const std::shared_ptr<UIImage>& image, const std::string& error)> completion);
