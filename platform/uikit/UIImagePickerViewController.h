#pragma once
// The image picker screen: camera or photo library, with or without editing. The stand-in takes
// its picture from a file: a test calls pickImageAtPath(), a person types the file's path and
// taps "使用照片". The picture comes back to the delegate as the original image and, with
// editing allowed, an edited image brought to a square; "取消" reports a cancel.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIViewController.h"

class UIImage;
class UITextField;
class UIImagePickerViewController;

enum class UIImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// The info dictionary of a pick.
struct UIImagePickerInfo {
  std::string mediaType = "public.image";
  std::shared_ptr<UIImage> originalImage;  // UIImagePickerControllerOriginalImage
  std::shared_ptr<UIImage> editedImage;    // UIImagePickerControllerEditedImage (editing only)
  std::string referencePath;               // the file the picture came from
};

class UIImagePickerControllerDelegate {
 public:
  virtual ~UIImagePickerControllerDelegate() = default;
  virtual void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerViewController& picker,
                                                                    const UIImagePickerInfo& info) = 0;
  virtual void imagePickerControllerDidCancel(UIImagePickerViewController& picker) = 0;
};

class UIImagePickerViewController : public UIViewController {
 public:
  std::string className() const override { return "UIImagePickerController"; }
  static std::shared_ptr<UIImagePickerViewController> create() {
    return std::make_shared<UIImagePickerViewController>();
  }

  UIImagePickerSourceType sourceType = UIImagePickerSourceType::PhotoLibrary;
  std::vector<std::string> mediaTypes{"public.image"};
  bool allowsEditing = false;
  std::weak_ptr<UIImagePickerControllerDelegate> delegate;

  void viewDidLoad() override;

  // Picks the picture in the file; false (nothing reported) when it cannot be read.
  bool pickImageAtPath(const std::string& path);
  // The cancel button.
  void cancel();

 private:
  void usePhoto();
  std::shared_ptr<UITextField> pathField_;
};
