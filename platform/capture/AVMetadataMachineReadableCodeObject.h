#pragma once
// A code read from a picture (QR, EAN-13, EAN-8, Code 128) with its text.
#include <optional>
#include <string>

#include "AVMetadataObject.h"

class AVMetadataMachineReadableCodeObject : public AVMetadataObject {
 public:
  AVMetadataMachineReadableCodeObject(std::string type, CGRect bounds, std::optional<std::string> text)
      : AVMetadataObject(std::move(type), bounds), stringValue_(std::move(text)) {}
  // nullopt when the code's bytes could not be read as text.
  const std::optional<std::string>& stringValue() const { return stringValue_; }

 private:
  std::optional<std::string> stringValue_;
};
