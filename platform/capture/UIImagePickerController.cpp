#include "capture/UIImagePickerController.h"

#include <algorithm>

#include "capture/AVCaptureDevice.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"

namespace {

// The edited picture: the picture brought to a square of its shorter side.
std::shared_ptr<UIImage> editedSquare(const std::shared_ptr<UIImage>& image) {
  const CGSize size = image->size();
  const double side = std::min(size.width, size.height);
  if (side <= 0 || size.width == size.height) return image;
  return image->resizedTo(CGSizeMake(side, side));
}

}  // namespace

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  if (type == UIImagePickerControllerSourceType::Camera) return AVCaptureDevice::cameraPresent();
  return true;
}

bool UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device) {
  return device == UIImagePickerControllerCameraDevice::Rear && AVCaptureDevice::cameraPresent();
}

void UIImagePickerController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto v = view();
  v->setBackgroundColor(UIColor::blackColor());
  const double w = v->bounds().size.width;
  auto title = UILabel::create(CGRectMake(0, 30, w, 30));
  title->setText(sourceType == UIImagePickerControllerSourceType::Camera ? "拍照" : "相册");
  title->setTextAlignment(NSTextAlignment::Center);
  title->setTextColor(UIColor::whiteColor());
  v->addSubview(title);

  auto self = this->self();
  pathField_ = UITextField::create(CGRectMake(20, 80, w - 40, 40));
  pathField_->setPlaceholder("图片文件路径");
  pathField_->setBackgroundColor(UIColor::whiteColor());
  pathField_->returnKeyType = UIReturnKeyType::Done;
  pathField_->delegate = std::static_pointer_cast<UITextFieldDelegate>(self);
  v->addSubview(pathField_);

  problem_ = UILabel::create(CGRectMake(20, 124, w - 40, 20));
  problem_->setFont(UIFont::systemFontOfSize(13));
  problem_->setTextColor(UIColor::colorWithRed(1, 0.45, 0.4, 1));
  v->addSubview(problem_);

  // The buttons sit under the field, above where the keyboard comes (216 points high) on a
  // 480-point screen.
  auto cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
  cancelButton->setFrame(CGRectMake(20, 150, 100, 40));
  cancelButton->setTitle("取消", UIControlStateNormal);
  cancelButton->addTarget(self, &UIImagePickerController::cancel, UIControlEventTouchUpInside);
  v->addSubview(cancelButton);
  auto use = UIButton::buttonWithType(UIButtonType::Custom);
  use->setFrame(CGRectMake(w - 120, 150, 100, 40));
  use->setTitle("使用照片", UIControlStateNormal);
  use->addTarget(self, &UIImagePickerController::usePhoto, UIControlEventTouchUpInside);
  v->addSubview(use);
}

bool UIImagePickerController::textFieldShouldReturn(UITextField& field) {
  field.resignFirstResponder();
  return true;
}

void UIImagePickerController::textFieldDidBeginEditing(UITextField&) {
  if (problem_) problem_->setText("");
}

void UIImagePickerController::usePhoto() {
  if (!pathField_) return;
  pathField_->resignFirstResponder();
  const bool picked = pickImageAtPath(pathField_->text());
  if (problem_) problem_->setText(picked ? "" : "无法读取这个文件中的图片");
}

bool UIImagePickerController::pickImageAtPath(const std::string& path) {
  auto image = UIImage::imageWithContentsOfFile(path);
  if (!image) return false;
  UIImagePickerInfo info;
  info.originalImage = image;
  if (allowsEditing) info.editedImage = editedSquare(image);
  info.referencePath = path;
  if (auto d = delegate.lock()) d->imagePickerController_didFinishPickingMediaWithInfo(*this, info);
  return true;
}

void UIImagePickerController::cancel() {
  if (auto d = delegate.lock()) d->imagePickerControllerDidCancel(*this);
}
