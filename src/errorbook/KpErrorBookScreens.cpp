/*
 * Holds the common parts of the error-book screens: the nib root view, popping a screen, showing
 * server values, and `registerAll`. `registerAll` registers the nibs several screens load and
 * fills the screen slots, whose factories turn a Value of arguments into a screen.
 */
#include "errorbook/KpErrorBookScreens.h"

#include "errorbook/Kp_EaseErrorConrtoller.h"
#include "errorbook/Kp_ErrorBookController.h"
#include "errorbook/Kp_MyDetailErrorBookViewController.h"
#include "errorbook/Kp_StudyCountController.h"
#include "errorbook/KpShowMyEasyErrorViewController.h"
#include "errorbook/MyEasyErrorKonwLedgeViewController.h"
#include "errorbook/MyErrorKnowledgeViewController.h"
#include "errorbook/MyErrorListViewController.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

std::shared_ptr<UIView> KpErrorBookScreens::nibRoot() {
  const CGRect screen = UIScreen::mainScreen().bounds();
  // Sized to the whole screen at the moment the nib is built, not to the view it later replaces.
  auto root = UIView::create(screen);
  root->setBackgroundColor(UIColor::whiteColor());
  // Added as the first subview, so everything the nib adds afterwards lies above the picture.
  auto background = UIImageView::withImage(UIImage::imageNamed("back_02"));
  background->setFrame(screen);
  root->addSubview(background);
  return root;
}

void KpErrorBookScreens::pop(UIViewController& screen) {
  // Without a navigation controller nothing happens and the screen stays.
  if (auto nav = screen.navigationController()) nav->popViewControllerAnimated(true);
}

std::string KpErrorBookScreens::shown(const Value& value) { return stringValue(value); }

// The nibs are registered here ahead of the slots, so screens made through a slot or pushed
// directly find their nib already in place.
void KpErrorBookScreens::registerAll() {
  Kp_MyDetailErrorBookViewController::registerNib();
  MyEasyErrorKonwLedgeViewController::registerNib();
  KpShowMyEasyErrorViewController::registerNib();
  MyErrorKnowledgeViewController::registerNib();
  KpScreenSlots::set("Kp_ErrorBookController", [](const Value&) { return Kp_ErrorBookController::create(); });
  KpScreenSlots::set("MyEasyErrorKonwLedgeViewController", [](const Value&) {
    // The name passed here matches the nib this screen registers above.
    return MyEasyErrorKonwLedgeViewController::initWithNibName("MyEasyErrorKonwLedgeViewController");
  });
  KpScreenSlots::set("Kp_StudyCountController", [](const Value&) { return Kp_StudyCountController::create(); });
  // Each argument is read by name; a missing key becomes "", e.g. {"type": "3"} leaves every id
  // field empty.
  KpScreenSlots::set("MyErrorListViewController", [](const Value& args) {
    auto vc = MyErrorListViewController::create();
    vc->type = stringValue(valueFor(args, "type"));
    vc->StudentExaminationId = stringValue(valueFor(args, "StudentExaminationId"));
    vc->studentExaminationQuestionId = stringValue(valueFor(args, "studentExaminationQuestionId"));
    vc->knowledgepointid = stringValue(valueFor(args, "knowledgepointid"));
    vc->errortime = stringValue(valueFor(args, "errortime"));
    vc->questionid = stringValue(valueFor(args, "questionid"));
    return vc;
  });
  KpScreenSlots::set("Kp_EaseErrorConrtoller", [](const Value&) { return Kp_EaseErrorConrtoller::create(); });
}
