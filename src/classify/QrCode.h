#pragma once
// A QR code picture of a text: 300 x 300 points, black modules on white, edges kept sharp.
#include <memory>
#include <string>

#include "uikit/UIView.h"

class UIImage;

class QrCode : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(QrCode)

  // Level M, the text's UTF-8 bytes. Null for an empty text or one too long for a QR code.
  static std::shared_ptr<UIImage> makeQRCodeForString(const std::string& text);
};
