/*
 * Builds the picker's screen on load and turns a chosen file into a report to the delegate.
 * viewDidLoad builds either the camera page or the album, and both add the path field through
 * addPathField plus a problem label. Every route to a picture (an album tap, the use button or a
 * direct call) ends in pickImageAtPath, whose result decides whether the label shows the
 * unreadable-file text. Album thumbnails are made on a global queue and set on the main queue,
 * held through weak pointers.
 */
#include "capture/UIImagePickerController.h"

#include <algorithm>
#include <filesystem>

#include "capture/AVCaptureDevice.h"
#include "capture/PhotoAlbum.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace fs = std::filesystem;

namespace {

// What the picker says of a file that holds no picture it can read.
constexpr const char* kUnreadable = "无法读取这个文件中的图片";

// The edited picture: the picture brought to a square of its shorter side.
std::shared_ptr<UIImage> editedSquare(const std::shared_ptr<UIImage>& image) {
  // Pictures that are already square, or that have no size, come back unchanged. For example, a
  // 400x300 picture is resized to 300x300.
  const CGSize size = image->size();
  const double side = std::min(size.width, size.height);
  if (side <= 0 || size.width == size.height) return image;
  return image->resizedTo(CGSizeMake(side, side));
}

}  // namespace

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  // Only the camera source depends on a device; every other source type reports available.
  if (type == UIImagePickerControllerSourceType::Camera) return AVCaptureDevice::cameraPresent();
  return true;
}

bool UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device) {
  // Front never counts, and Rear counts only while a camera is present.
  return device == UIImagePickerControllerCameraDevice::Rear && AVCaptureDevice::cameraPresent();
}

void UIImagePickerController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The page is chosen once, from sourceType as it is at load time; changing it later does not
  // rebuild the view.
  if (sourceType == UIImagePickerControllerSourceType::Camera) buildCameraPage();
  else buildAlbum();
}

void UIImagePickerController::buildCameraPage() {
  auto v = view();
  v->setBackgroundColor(UIColor::blackColor());
  const double w = v->bounds().size.width;
  auto title = UILabel::create(CGRectMake(0, 30, w, 30));
  title->setText("拍照");
  title->setTextAlignment(NSTextAlignment::Center);
  title->setTextColor(UIColor::whiteColor());
  v->addSubview(title);

  auto self = this->self();
  addPathField(CGRectMake(20, 80, w - 40, 40));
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

void UIImagePickerController::addPathField(CGRect frame) {
  // Both pages call this, so pathField_ exists whichever page was built. Making the controller the
  // field's delegate routes Return and the start of editing to textFieldShouldReturn and
  // textFieldDidBeginEditing.
  pathField_ = UITextField::create(frame);
  pathField_->setPlaceholder("图片文件路径");
  pathField_->setBackgroundColor(UIColor::whiteColor());
  pathField_->returnKeyType = UIReturnKeyType::Done;
  pathField_->delegate = std::static_pointer_cast<UITextFieldDelegate>(self());
  view()->addSubview(pathField_);
}

void UIImagePickerController::buildAlbum() {
  auto v = view();
  v->setBackgroundColor(UIColor::whiteColor());
  const CGSize size = v->bounds().size;
  const double w = size.width;
  auto self = this->self();
  auto tint = UIColor::colorWithRed(0, 0.48, 1, 1);

  // The album's bar: its name in the middle, cancel on the right.
  auto bar = UIView::create(CGRectMake(0, 0, w, 64));
  bar->setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
  v->addSubview(bar);
  auto title = UILabel::create(CGRectMake(80, 27, w - 160, 30));
  title->setText("相册");
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextAlignment(NSTextAlignment::Center);
  bar->addSubview(title);
  auto cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
  cancelButton->setFrame(CGRectMake(w - 70, 27, 60, 30));
  cancelButton->setTitle("取消", UIControlStateNormal);
  cancelButton->setTitleColor(tint, UIControlStateNormal);
  cancelButton->addTarget(self, &UIImagePickerController::cancel, UIControlEventTouchUpInside);
  bar->addSubview(cancelButton);
  auto rule = UIView::create(CGRectMake(0, 63.5, w, 0.5));
  rule->setBackgroundColor(UIColor::colorWithRed(0.8, 0.8, 0.8, 1));
  bar->addSubview(rule);

  // Any other file by its path, above where the keyboard comes on a 480-point screen.
  addPathField(CGRectMake(10, 72, w - 110, 36));
  pathField_->borderStyle = UITextBorderStyle::RoundedRect;
  pathField_->setFont(UIFont::systemFontOfSize(14));
  auto use = UIButton::buttonWithType(UIButtonType::Custom);
  use->setFrame(CGRectMake(w - 95, 72, 85, 36));
  use->setTitle("使用照片", UIControlStateNormal);
  use->setTitleColor(tint, UIControlStateNormal);
  use->addTarget(self, &UIImagePickerController::usePhoto, UIControlEventTouchUpInside);
  v->addSubview(use);
  problem_ = UILabel::create(CGRectMake(10, 110, w - 20, 18));
  problem_->setFont(UIFont::systemFontOfSize(13));
  problem_->setTextColor(UIColor::colorWithRed(0.9, 0.2, 0.15, 1));
  v->addSubview(problem_);

  // The pictures: four to a row, square, two points apart; each comes in when it is drawn.
  constexpr double kTop = 132, kGap = 2;
  constexpr int kColumns = 4;
  // The grid fills the view below kTop, with its height clamped at 0 for views shorter than that.
  auto grid = UIScrollView::create(CGRectMake(0, kTop, w, std::max(0.0, size.height - kTop)));
  grid->setBackgroundColor(UIColor::whiteColor());
  v->addSubview(grid);
  // The default limit of 120 bounds how many cells are made.
  const auto paths = PhotoAlbum::photoPaths();
  // Four columns and three gaps share the width. At w = 320 each side is 78.5, so cell 5 (column
  // 1, row 1) sits at (80.5, 80.5).
  const double side = (w - kGap * (kColumns - 1)) / kColumns;
  // Cell actions hold the controller weakly because the controller's view owns the cells, and a
  // strong capture would keep both alive.
  std::weak_ptr<UIImagePickerController> weak = self;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const double x = static_cast<double>(i % kColumns) * (side + kGap);
    const double y = static_cast<double>(i / kColumns) * (side + kGap);
    auto cell = UIButton::buttonWithType(UIButtonType::Custom);
    cell->setFrame(CGRectMake(x, y, side, side));
    cell->setBackgroundColor(UIColor::colorWithRed(0.92, 0.92, 0.93, 1));
    const std::string path = paths[i];
    cell->accessibilityLabel = fs::path(path).filename().string();
    cell->addAction(
        [weak, path](const std::shared_ptr<UIControl>&) {
          // A file the album lists but that holds no picture is said so, as a typed path is.
          auto self = weak.lock();
          if (!self) return;
          // Same outcome as the use button: the label clears on a pick and shows the unreadable
          // text otherwise.
          const bool picked = self->pickImageAtPath(path);
          if (self->problem_) self->problem_->setText(picked ? "" : kUnreadable);
        },
        UIControlEventTouchUpInside);
    grid->addSubview(cell);
    std::weak_ptr<UIButton> weakCell = cell;
    // The thumbnail is decoded off the main queue and set back on it. `side` is in points, and
    // PhotoAlbum doubles it in pixels. If the cell is released meanwhile, or the file holds no
    // picture, the cell keeps its grey background.
    dispatch_async(DispatchQueue::global(), [weakCell, path, side] {
      auto thumb = PhotoAlbum::thumbnail(path, side);
      dispatch_async_main([weakCell, thumb] {
        if (auto cell = weakCell.lock(); cell && thumb) cell->setBackgroundImage(thumb, UIControlStateNormal);
      });
    });
  }
  // Rows round up. With side 78.5, five paths make 2 rows and a content height of 2 * 80.5 - 2 =
  // 159; no paths give 0 instead of -2.
  const auto rows = static_cast<double>((paths.size() + kColumns - 1) / kColumns);
  grid->setContentSize(CGSizeMake(w, std::max(0.0, rows * (side + kGap) - kGap)));
  // An empty album still gets the grid, with a centred notice inside it.
  if (paths.empty()) {
    auto none = UILabel::create(CGRectMake(0, 40, w, 24));
    none->setText("没有照片");
    none->setTextAlignment(NSTextAlignment::Center);
    none->setTextColor(UIColor::grayColor());
    grid->addSubview(none);
  }
}

bool UIImagePickerController::textFieldShouldReturn(UITextField& field) {
  // Return only hides the keyboard; picking waits for the use button.
  field.resignFirstResponder();
  return true;
}

void UIImagePickerController::textFieldDidBeginEditing(UITextField&) {
  if (problem_) problem_->setText("");
}

void UIImagePickerController::usePhoto() {
  if (!pathField_) return;
  // Ends editing first, then reads whatever path the field holds.
  pathField_->resignFirstResponder();
  const bool picked = pickImageAtPath(pathField_->text());
  if (problem_) problem_->setText(picked ? "" : kUnreadable);
}

bool UIImagePickerController::pickImageAtPath(const std::string& path) {
  // A file UIImage cannot load returns false without calling the delegate, leaving the message to
  // the caller.
  auto image = UIImage::imageWithContentsOfFile(path);
  if (!image) return false;
  UIImagePickerInfo info;
  info.originalImage = image;
  // The edited image is filled only when editing is allowed; otherwise it stays null.
  if (allowsEditing) info.editedImage = editedSquare(image);
  info.referencePath = path;
  // The delegate is weak: with none alive the pick still returns true, but nothing receives it.
  // The picker stays on screen either way.
  if (auto d = delegate.lock()) d->imagePickerController_didFinishPickingMediaWithInfo(*this, info);
  return true;
}

void UIImagePickerController::cancel() {
  // With no delegate alive, the cancel goes nowhere and the picker stays.
  if (auto d = delegate.lock()) d->imagePickerControllerDidCancel(*this);
}
