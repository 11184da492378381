#pragma once
// Core Image filters by name. Only "CIQRCodeGenerator" is known: its "inputMessage" (the bytes
// to encode) and "inputCorrectionLevel" ("L", "M", "Q" or "H"; "M" by default) give an output
// image of one pixel per module with a one-module quiet zone, made with libqrencode.
#include <map>
#include <memory>
#include <string>

class CIImage;

class CIFilter {
 public:
  // Null for a filter name it does not know.
  static std::shared_ptr<CIFilter> filterWithName(const std::string& name);
  explicit CIFilter(std::string name) : name_(std::move(name)) {}

  void setDefaults();
  void setValue(const std::string& value, const std::string& key);
  const std::string& name() const { return name_; }
  // Null when the message is missing or does not fit in a QR code.
  std::shared_ptr<CIImage> outputImage() const;

  static constexpr int kQuietZoneModules = 1;

 private:
  std::string name_;
  std::map<std::string, std::string> values_;
};
