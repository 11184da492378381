#pragma once
// The personal centre: avatar, name and energy on a board, and six rows: background music,
// account information, clearing the image cache, about, feedback, and the edition with its
// version. Tapping the avatar takes or picks a new picture and uploads it.
#include <memory>
#include <string>

#include "capture/UIImagePickerController.h"
#include "foundation/Value.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UISwitch;

class Kp_PersonController : public UIViewController,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public UIActionSheetDelegate,
                            public UIAlertViewDelegate,
                            public UIImagePickerControllerDelegate {
 public:
  ~Kp_PersonController() override;
  OBJECT_CLASS(Kp_PersonController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  void showSelectImageView();
  void actionSheet_clickedButtonAtIndex(UIActionSheet& sheet, long buttonIndex) override;
  void goToCameraImagePickerView();
  void gotoImagePicker();
  void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerInfo& info) override;
  void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
  void upLoadUserLogoWithImage(const std::shared_ptr<UIImage>& image);

  void switchClick(const std::shared_ptr<UISwitch>& sender);
  void setAudioPlay();
  void resetNicknames();
  void initNavigationBar();
  void goBack(const std::shared_ptr<UIButton>& sender);

  // "小学:<version>" or "中学:<version>".
  static std::string editionText();
  // The web pages' base address ("http://" and the web API host, no "/api").
  static std::string webBaseURL();

  std::shared_ptr<UITableView> tableView;
  Value datadict;
  std::shared_ptr<UIImageView> headView;
  std::shared_ptr<AVAudioPlayer> player;
  std::shared_ptr<UILabel> nameLable;
  std::shared_ptr<UILabel> poweLable;

 private:
  void presentPicker(UIImagePickerControllerSourceType source);
  void showDeniedAlert(const std::string& message);
};
