/*
 * Makes the QR code filter by name and turns its stored key/value strings into a grey module
 * bitmap. outputImage reads the message and correction level, asks QRCodeGenerator for the module
 * count, renders the code with a quiet zone on each side, and wraps the grey bitmap in a CIImage.
 */
#include "coreimage/CIFilter.h"

#include "capture/QRCodeGenerator.h"
#include "coreimage/CIImage.h"

std::shared_ptr<CIFilter> CIFilter::filterWithName(const std::string& name) {
  if (name != "CIQRCodeGenerator") return nullptr;
  auto filter = std::make_shared<CIFilter>(name);
  filter->setDefaults();
  return filter;
}

void CIFilter::setDefaults() {
  // Clearing first also drops any message set earlier.
  values_.clear();
  values_["inputCorrectionLevel"] = "M";
}

void CIFilter::setValue(const std::string& value, const std::string& key) { values_[key] = value; }

std::shared_ptr<CIImage> CIFilter::outputImage() const {
  auto message = values_.find("inputMessage");
  if (message == values_.end() || message->second.empty()) return nullptr;
  const std::string level = values_.count("inputCorrectionLevel") ? values_.at("inputCorrectionLevel") : "M";
  // Anything other than the single letters L, M, Q or H falls back to M, so "h" and "MM" both give
  // M.
  const char l = level.size() == 1 && std::string("LMQH").find(level[0]) != std::string::npos ? level[0] : 'M';
  const int modules = QRCodeGenerator::moduleCount(message->second, l);
  if (modules == 0) return nullptr;
  // The side counts the quiet zone twice: a 21-module code gives 21 + 2 = 23.
  auto code = QRCodeGenerator::imageForText(message->second, l, modules + 2 * kQuietZoneModules, kQuietZoneModules);
  if (!code) return nullptr;
  return CIImage::imageWithBitmap(code->toGrey());
}
