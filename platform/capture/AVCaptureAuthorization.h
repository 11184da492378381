#pragma once
// The camera's authorisation for a media type ("vide" for video), as screens ask it before
// they open the camera picker. Set by a test or a script (authorised by default).
#include <string>

enum class AVAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

inline const char* const AVMediaTypeVideoName = "vide";

class AVCaptureAuthorization {
 public:
  static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
  static void setAuthorizationStatus(AVAuthorizationStatus status);
};
