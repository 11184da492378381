#pragma once
// Registration, step 2: name, province (from the fold-out list of "/Region/List" or preset from
// the device's location) and an optional referrer (typed or scanned); "提交" registers the
// account and returns to the log-in screen. The province list and the keyboard are never up
// together.
#include <string>
#include <vector>

#include "accounts/Kp_AccountFormController.h"
#include "foundation/Value.h"
#include "location/CLLocationManager.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UITableView.h"

class Kp_RegistController2 : public Kp_AccountFormController,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public CLLocationManagerDelegate,
                             public UIGestureRecognizerDelegate {
 public:
  OBJECT_CLASS(Kp_RegistController2)
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void setUI();
  void selectZone();
  void arrowClick(const std::shared_ptr<KpZ_Button>& button);
  void textFieldDidBeginEditing(UITextField& textField) override;
  void initializeLocationService();
  void scanClick(const std::shared_ptr<KpZ_Button>& button);
  void sendResult(const std::string& result);
  void sub();
  // Whether the text holds an emoji by the rules of the name check.
  static bool stringContainsEmoji(const std::string& text);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
  void locationManager_didUpdateToLocation(CLLocationManager& manager, const CLLocation& newLocation,
                                           const CLLocation& oldLocation) override;
  bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer& gr, const UITouch& touch) override;

  std::string phoneNum;
  std::string passWordNum;
  std::string verifyNum;
  std::shared_ptr<Kp_TextField> nameText;
  std::shared_ptr<Kp_TextField> areaText;
  std::shared_ptr<Kp_TextField> recommendedText;
  std::shared_ptr<UIButton> subBtn;
  std::shared_ptr<UITableView> areaTable;
  std::shared_ptr<KpZ_Button> areaArrow;
  std::shared_ptr<KpZ_Button> scanButton;
  std::vector<Value> areaArray;
  std::string RegionId;
  std::shared_ptr<CLLocationManager> locationManager;

 protected:
  std::shared_ptr<UITextField> mobileField() const override { return nullptr; }
  // The form's button shows above the keyboard with the field being edited.
  std::shared_ptr<UIView> keptAboveKeyboard() const override;
  std::string voiceCodeType() const override { return {}; }
  std::string textCodeType() const override { return {}; }

 private:
  void applyPlacemarkProvince(const std::string& province);
  void backToLogIn();
  bool provincePicked_ = false;
};
