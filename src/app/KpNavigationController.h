#pragma once
// The navigation controller of the logged-in app: bar picture "newt2", no hairline, white titles.
#include <memory>

#include "uikit/UINavigationController.h"

class UIImage;

class KpNavigationController : public UINavigationController {
 public:
  using UINavigationController::UINavigationController;
  OBJECT_CLASS(KpNavigationController)

  // The one orientation refused; no code sets it.
  unsigned orietation = 0;

  void viewDidLoad() override;
  bool shouldAutorotate() const override { return true; }
  bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation o) const override {
    return static_cast<unsigned>(o) != orietation;
  }
  // The image redrawn at the size (stretched).
  static std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);
};
