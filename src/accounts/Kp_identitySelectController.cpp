/*
 * Builds the pupil/teacher choice screen. The background and logo images depend on the school
 * edition. Two buttons tagged kStudentTag and kTeacherTag share one handler. That handler writes
 * the chosen type to user defaults, then pushes a new log-in screen carrying it.
 */
#include "accounts/Kp_identitySelectController.h"

#include "accounts/Kp_LoginController.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/NSUserDefaults.h"
#include "media/AVAudioPlayer.h"
#include "network/KpNetwork.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

void Kp_identitySelectController::viewDidLoad() {
  UIViewController::viewDidLoad();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  const bool primary = KpNetwork::isPrimarySchoolEdition();
  auto v = view();
  UIViewController_BackgroundImage::setBackgroundImage(*this, primary ? "01" : "ic_selectversion_bg");

  auto logo = UIImageView::create(CGRectMake((v->width() - 200) / 2, 80, 200, 125));
  logo->setImage(UIImage::imageNamed(primary ? "02" : "ic_appintro"));
  v->addSubview(logo);

  const double top = logo->y() + logo->height() + 20;
  // Two 150-point buttons with three equal gaps around them. On a 375-point view the gap is 25, so
  // the buttons start at x 25 and x 200.
  const double gap = (v->width() - 300) / 3;
  struct Choice {
    double x;
    const char* image;
    int tag;
    const char* label;
  };
  const Choice choices[] = {{gap, "03", kStudentTag, "学生"}, {2 * gap + 150, "04", kTeacherTag, "老师"}};
  auto self = this->self();
  for (const auto& c : choices) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(c.x, top, 150, 200));
    button->setBackgroundImage(UIImage::imageNamed(c.image), UIControlStateNormal);
    button->setTag(c.tag);
    button->accessibilityLabel = c.label;
    // Both buttons call studentBtnClick; only the tag tells them apart.
    button->addTarget(self, &Kp_identitySelectController::studentBtnClick, UIControlEventTouchUpInside);
    v->addSubview(button);
  }
}

void Kp_identitySelectController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void Kp_identitySelectController::studentBtnClick(const std::shared_ptr<UIButton>& sender) {
  auto login = std::make_shared<Kp_LoginController>();
  // Any sender that is not the student button, a null sender included, counts as teacher.
  const std::string type = sender && sender->tag() == kStudentTag ? "Student-" : "Teacher-";
  login->type = type;

  auto& defaults = NSUserDefaults::standardUserDefaults();
  Value record = defaults.objectForKey("KploginInfo");
  // A missing or non-object record is replaced by an empty object, dropping whatever was stored
  // there.
  if (!record.is_object()) record = Value::object();
  record["UserType"] = type;
  defaults.setObject(record, "KploginInfo");
  // The type is stored both inside the record and under its own key.
  defaults.setObject(type, "loginType");

  if (auto nav = navigationController()) nav->pushViewController(login, true);
}
