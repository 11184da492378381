#pragma once
// Remote pictures into image views and buttons through the image cache. The placeholder (which
// may be null) is set at once; the picture replaces it when it arrives, on the main queue, unless
// the view asked for another URL since or is gone. A failed or refused load keeps the placeholder.
#include <functional>
#include <memory>
#include <string>

#include "uikit/UIControl.h"

class UIImage;
class UIImageView;
class UIButton;
class UIView;

class WebImage {
 public:
  // image is null on failure; `url` is the one that was asked for.
  using Completion = std::function<void(std::shared_ptr<UIImage> image, const std::string& error, const std::string& url)>;

  static void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                              std::shared_ptr<UIImage> placeholder = nullptr, Completion completion = {});
  static void setImageWithURL(const std::shared_ptr<UIButton>& button, const std::string& url, UIControlState state,
                              std::shared_ptr<UIImage> placeholder = nullptr, Completion completion = {});
  static void setBackgroundImageWithURL(const std::shared_ptr<UIButton>& button, const std::string& url,
                                        UIControlState state, std::shared_ptr<UIImage> placeholder = nullptr,
                                        Completion completion = {});
  // Forgets the view's pending loads: their pictures will not be set.
  static void cancelCurrentImageLoad(const UIView* view);
  // The URL of a load in progress for the view ("" when none).
  static std::string imageURL(const UIView* view);

 private:
  static void start(const std::shared_ptr<UIView>& view, const std::string& slot, const std::string& url,
                    std::function<void(const std::shared_ptr<UIView>&, std::shared_ptr<UIImage>)> apply,
                    Completion completion);
};
