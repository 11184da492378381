#pragma once
// Finds codes in a picture with zbar: only the requested types, only inside the region of
// interest (normalised 0...1 rectangle; the whole picture when it is empty).
#include <memory>
#include <string>
#include <vector>

#include "AVMetadataMachineReadableCodeObject.h"
#include "PixelImage.h"

class CodeReader {
 public:
  // The types zbar can look for, as metadata object types.
  static const std::vector<std::string>& supportedTypes();
  static std::vector<std::shared_ptr<AVMetadataMachineReadableCodeObject>> read(
      const PixelImage& image, const std::vector<std::string>& types, CGRect regionOfInterest = {{0, 0}, {1, 1}});
};
