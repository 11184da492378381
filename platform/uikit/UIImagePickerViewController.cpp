/*
 * Lets a person or a test pick a picture from a file and reports it to a weak delegate.
 * viewDidLoad builds a title, a path field and two buttons. The use button reads the field and
 * goes through pickImageAtPath, which loads the file and fills a UIImagePickerInfo, adding a
 * square edited copy when allowsEditing is set. The cancel button goes straight to the delegate.
 * Authorization status for photos and camera lives in two process-wide values that start as
 * Authorized and stay until a setter changes them.
 */
#include "uikit/UIImagePickerViewController.h"

#include <algorithm>

#include "uikit/AVCaptureAuthorization.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"

namespace {

// A function-local static, so it is set up on first use and every getter and setter shares it.
PHAuthorizationStatus& photoStatus() {
  static PHAuthorizationStatus s = PHAuthorizationStatus::Authorized;
  return s;
}

AVAuthorizationStatus& cameraStatus() {
  static AVAuthorizationStatus s = AVAuthorizationStatus::Authorized;
  return s;
}

// The edited picture: the picture brought to a square of its shorter side.
std::shared_ptr<UIImage> editedSquare(const std::shared_ptr<UIImage>& image) {
  // For example, 400x300 gives side 300 and a 300x300 resize; a square or zero-sized picture comes
  // back unchanged.
  const CGSize size = image->size();
  const double side = std::min(size.width, size.height);
  if (side <= 0 || size.width == size.height) return image;
  return image->resizedTo(CGSizeMake(side, side));
}

}  // namespace

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() { return photoStatus(); }
void PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus status) { photoStatus() = status; }

// The media type is ignored: camera status is one value for all types.
AVAuthorizationStatus AVCaptureAuthorization::authorizationStatusForMediaType(const std::string&) {
  return cameraStatus();
}
void AVCaptureAuthorization::setAuthorizationStatus(AVAuthorizationStatus status) { cameraStatus() = status; }

void UIImagePickerViewController::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(UIColor::blackColor());
  const double w = v->bounds().size.width;
  auto title = UILabel::create(CGRectMake(0, 30, w, 30));
  // The title follows sourceType as it is when the view loads; changing sourceType later does not
  // retitle it.
  title->setText(sourceType == UIImagePickerSourceType::Camera ? "拍照" : "相册");
  title->setTextAlignment(NSTextAlignment::Center);
  title->setTextColor(UIColor::whiteColor());
  v->addSubview(title);

  pathField_ = UITextField::create(CGRectMake(20, 100, w - 40, 40));
  pathField_->setPlaceholder("图片文件路径");
  pathField_->setBackgroundColor(UIColor::whiteColor());
  v->addSubview(pathField_);

  // sharedAs needs the controller to be owned by a shared_ptr, as create() makes it.
  auto self = sharedAs<UIImagePickerViewController>();
  auto use = UIButton::buttonWithType(UIButtonType::Custom);
  // Both buttons are placed from the bounds height at load time, 60 points above the bottom.
  use->setFrame(CGRectMake(w - 120, v->bounds().size.height - 60, 100, 40));
  use->setTitle("使用照片", UIControlStateNormal);
  use->addTarget(self, &UIImagePickerViewController::usePhoto, UIControlEventTouchUpInside);
  v->addSubview(use);
  auto cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
  cancelButton->setFrame(CGRectMake(20, v->bounds().size.height - 60, 100, 40));
  cancelButton->setTitle("取消", UIControlStateNormal);
  cancelButton->addTarget(self, &UIImagePickerViewController::cancel, UIControlEventTouchUpInside);
  v->addSubview(cancelButton);
}

void UIImagePickerViewController::usePhoto() {
  // Before viewDidLoad there is no field and the tap does nothing; an unreadable path is dropped
  // silently.
  if (pathField_) pickImageAtPath(pathField_->text());
}

bool UIImagePickerViewController::pickImageAtPath(const std::string& path) {
  auto image = UIImage::imageWithContentsOfFile(path);
  if (!image) return false;
  UIImagePickerInfo info;
  info.originalImage = image;
  if (allowsEditing) info.editedImage = editedSquare(image);
  info.referencePath = path;
  // With the delegate gone the pick still counts as made and true is returned.
  auto d = delegate.lock();
  if (d) d->imagePickerController_didFinishPickingMediaWithInfo(*this, info);
  return true;
}

void UIImagePickerViewController::cancel() {
  if (auto d = delegate.lock()) d->imagePickerControllerDidCancel(*this);
}
