#pragma once
// The image picker screen: a picture from the camera or the photo library, with or without
// editing, and the questions screens ask before they open it (is there a camera).
//
// The stand-in takes its picture from a file. The photo library shows an album of thumbnails
// (PhotoAlbum: the user's pictures folder, else the demo pictures) where a tap picks one; there,
// and on the camera's page, a person may also type a file's path and confirm with "使用照片"
// (Return puts the keyboard away; the buttons stay above it on the smallest screen); a test may
// call pickImageAtPath(). The thumbnails are drawn on a background queue and come in one by one.
// A typed path, or a file of the album, that holds no picture is said so on the screen and
// nothing is reported. The picture comes back to the delegate as the original image and, with
// editing allowed, an edited image brought to a square; "取消" reports a cancel. The picker does
// not dismiss itself: its delegate does.
#include <memory>
#include <string>
#include <vector>

#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

class UIImage;
class UILabel;
class UIImagePickerController;

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class UIImagePickerControllerCameraDevice { Rear = 0, Front = 1 };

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
  virtual void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                    const UIImagePickerInfo& info) = 0;
  virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) = 0;
};

class UIImagePickerController : public UIViewController, public UITextFieldDelegate {
 public:
  OBJECT_CLASS(UIImagePickerController)

  // The camera source needs the camera stand-in to have a camera; the library is always there.
  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
  // The stand-in's camera is a rear one.
  static bool isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device);

  UIImagePickerControllerSourceType sourceType = UIImagePickerControllerSourceType::PhotoLibrary;
  std::vector<std::string> mediaTypes{"public.image"};
  bool allowsEditing = false;
  std::weak_ptr<UIImagePickerControllerDelegate> delegate;

  void viewDidLoad() override;
  bool textFieldShouldReturn(UITextField& field) override;
  // A new path is being typed: the word about the last one goes.
  void textFieldDidBeginEditing(UITextField& field) override;

  // Picks the picture in the file; false (nothing reported) when it cannot be read.
  bool pickImageAtPath(const std::string& path);
  // The cancel button.
  void cancel();

 private:
  void usePhoto();
  void buildCameraPage();
  void buildAlbum();
  void addPathField(CGRect frame);
  std::shared_ptr<UITextField> pathField_;
  std::shared_ptr<UILabel> problem_;
};
