#pragma once
// A round play button: its image, with the playback progress drawn over it as a coloured ring
// from 12 o'clock clockwise; while audio loads, a loading image spins in it instead.
#include <memory>

#include "uikit/UIButton.h"

class UIImage;
class UIImageView;
class CAAnimation;

class AudioButton : public UIButton {
 public:
  explicit AudioButton(CGRect frame);
  static std::shared_ptr<AudioButton> initWithFrame(CGRect frame) { return std::make_shared<AudioButton>(frame); }
  OBJECT_CLASS(AudioButton)

  std::shared_ptr<UIImage> image;
  double progress() const { return progress_; }
  void setProgress(double progress);
  void setColourR(double red, double green, double blue, double alpha);

  void drawRect(CGRect rect) override;

  void startSpin();
  void stopSpin();
  void animationDidStop(CAAnimation& animation, bool finished);

  // The ring colour and the spinner (tests and drawing).
  double ringRed() const { return red_; }
  double ringGreen() const { return green_; }
  double ringBlue() const { return blue_; }
  double ringAlpha() const { return alpha_; }
  const std::shared_ptr<UIImageView>& loadingView() const { return loadingView_; }

 private:
  double red_ = 0.1, green_ = 1.0, blue_ = 0.1, alpha_ = 1.0;
  double progress_ = 0;
  std::shared_ptr<UIImageView> loadingView_;
};
