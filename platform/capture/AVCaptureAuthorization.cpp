/*
 * Keeps one process-wide camera authorisation status, Authorized until setAuthorizationStatus
 * changes it, and every media type reads that same value.
 */
#include "capture/AVCaptureAuthorization.h"

namespace {
AVAuthorizationStatus& cameraStatus() {
  static AVAuthorizationStatus s = AVAuthorizationStatus::Authorized;
  return s;
}
}  // namespace

AVAuthorizationStatus AVCaptureAuthorization::authorizationStatusForMediaType(const std::string&) {
  return cameraStatus();
}

void AVCaptureAuthorization::setAuthorizationStatus(AVAuthorizationStatus status) { cameraStatus() = status; }
