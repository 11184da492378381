#pragma once
// What the camera recognised in a picture: its type and where it is (normalised 0...1 picture
// coordinates, origin top left).
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

inline const std::string AVMetadataObjectTypeQRCode = "org.iso.QRCode";
inline const std::string AVMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline const std::string AVMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline const std::string AVMetadataObjectTypeCode128Code = "org.iso.Code128";
inline const std::string AVMetadataObjectTypeFace = "face";

class AVMetadataObject {
 public:
  AVMetadataObject(std::string type, CGRect bounds) : type_(std::move(type)), bounds_(bounds) {}
  virtual ~AVMetadataObject() = default;
  const std::string& type() const { return type_; }
  CGRect bounds() const { return bounds_; }

 private:
  std::string type_;
  CGRect bounds_;
};
