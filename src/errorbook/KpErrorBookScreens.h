#pragma once
// The error book, the error-prone knowledge points, the wrong-question browser and the learning
// statistics: their nibs and their screen slots ("Kp_ErrorBookController",
// "MyEasyErrorKonwLedgeViewController", "Kp_StudyCountController", "MyErrorListViewController"
// with args named like its opening properties, "Kp_EaseErrorConrtoller"), and what these
// screens have in common: the back button and `goBack:`, the nib root and nib loading, and how a
// value from the server shows.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UIViewController.h"

class KpErrorBookScreens {
 public:
  static void registerAll();

  // The navigation bar's back button: the image "left", `width` by 32 points, calling the
  // screen's `goBack`.
  template <class Screen>
  static void setBackButton(const std::shared_ptr<Screen>& screen, double width) {
    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setFrame(CGRectMake(0, 0, width, 32));
    back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
    back->accessibilityLabel = "返回";
    back->addTarget(screen, &Screen::goBack, UIControlEventTouchUpInside);
    screen->navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  }

  // The root view of a screen's nib: screen-sized, white, with the picture "back_02" over it.
  static std::shared_ptr<UIView> nibRoot();
  // A nib screen made as its opener does: its nib registered, the screen made bare (its view
  // comes from the nib when first asked for).
  template <class Screen>
  static std::shared_ptr<Screen> fromNib() {
    Screen::registerNib();
    return Screen::create();
  }
  // `loadView` of a nib screen: the nib's root, with the screen as its owner (a plain view when
  // the nib is missing).
  template <class Screen>
  static void loadNibView(Screen& screen, const std::string& nib) {
    auto views = UINib::loadNibNamed(nib, std::static_pointer_cast<void>(screen.self()));
    if (views.empty()) return screen.UIViewController::loadView();
    screen.setView(views.front());
  }
  // `goBack:` of every screen here: pops it, animated.
  static void pop(UIViewController& screen);

  // What a value the server sends as it comes shows: the text, a number's decimal text, "" for
  // null or a missing key.
  static std::string shown(const Value& value);
};
