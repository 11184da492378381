#pragma once
// The photo library's authorisation, as the image picker's screens ask it. The stand-in's
// answer is set by a test or a script (authorised by default).
enum class PHAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class PHPhotoLibrary {
 public:
  static PHAuthorizationStatus authorizationStatus();
  static void setAuthorizationStatus(PHAuthorizationStatus status);
};
