/*
 * Lays out, in a code-built nib, the hub screen for one error-prone knowledge point and handles
 * its buttons. The nib is built on first load with the screen as owner, wiring the three buttons
 * and `nameLabel`. `viewDidLoad` fills the name from `error`, so `error` must be set before the
 * view is first asked for. The buttons open the analysis, the wrong-question browser or a training
 * screen, passing on the point's id.
 */
#include "errorbook/KpShowMyEasyErrorViewController.h"

#include "Lib/audio/KpScreenSound.h"
#include "errorbook/KpErrorBookScreens.h"
#include "errorbook/MyErrorKnowledgeViewController.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpShowMyEasyErrorViewController::registerNib() {
  if (UINib::hasNib("KpShowMyEasyErrorViewController")) return;
  // The owner is the screen passed by `loadNibView`.
  UINib::registerNib("KpShowMyEasyErrorViewController", [](const std::shared_ptr<void>& owner) {
    // The cast yields null when the nib is loaded without an owner; the layout is still built, but
    // the buttons and the label are left unwired.
    auto vc = std::static_pointer_cast<KpShowMyEasyErrorViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    const double w = screen.size.width;
    auto root = KpErrorBookScreens::nibRoot();
    auto card = UIImageView::withImage(UIImage::imageNamed("006"));
    // A card from y 100 to 430 behind the name and the buttons.
    card->setFrame(CGRectMake(20, 100, w - 40, 330));
    root->addSubview(card);
    auto name = UILabel::create(CGRectMake(40, 120, w - 80, 50));
    name->setFont(UIFont::boldSystemFontOfSize(18));
    name->setTextAlignment(NSTextAlignment::Center);
    // Two lines let a long point name wrap inside the 50-point-high label.
    name->setNumberOfLines(2);
    root->addSubview(name);
    // Each row pairs a title and a background image with the member that handles its touch, so the
    // loop below builds all three buttons alike.
    struct Row {
      const char* title;
      const char* image;
      void (KpShowMyEasyErrorViewController::*action)(const std::shared_ptr<UIControl>&);
    };
    const Row rows[] = {{"知识点解析", "button1", &KpShowMyEasyErrorViewController::showknowledge},
                        {"查看错题", "button1", &KpShowMyEasyErrorViewController::showmyerror},
                        {"重新训练", "button2", &KpShowMyEasyErrorViewController::retryTraning}};
    // The buttons sit at y 190, 260 and 330, each 50 high, so the last ends at 380, inside the
    // card.
    double y = 190;
    for (const Row& r : rows) {
      auto button = UIButton::buttonWithType(UIButtonType::Custom);
      // Centred: on a 375-point screen, x = (375 − 200) / 2 = 87.5.
      button->setFrame(CGRectMake((w - 200) / 2, y, 200, 50));
      button->setTitle(r.title, UIControlStateNormal);
      button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
      button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
      button->setBackgroundImage(UIImage::imageNamed(r.image), UIControlStateNormal);
      if (vc) button->addTarget(vc, r.action, UIControlEventTouchUpInside);
      root->addSubview(button);
      y += 70;
    }
    // Assigned only now, after the label is placed in the root view.
    if (vc) vc->nameLabel = name;
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

// The nib name argument is ignored; the screen always uses its own nib.
std::shared_ptr<KpShowMyEasyErrorViewController> KpShowMyEasyErrorViewController::initWithNibName(const std::string&) {
  return KpErrorBookScreens::fromNib<KpShowMyEasyErrorViewController>();
}

void KpShowMyEasyErrorViewController::loadView() {
  KpErrorBookScreens::loadNibView(*this, "KpShowMyEasyErrorViewController");
}

void KpShowMyEasyErrorViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  setTitle("我的易错知识点");
  KpErrorBookScreens::setBackButton(self(), 50);
  // `shown` turns a numeric or null name into text, so a missing name leaves the label empty.
  if (nameLabel) nameLabel->setText(KpErrorBookScreens::shown(error.knowledgename));
}

void KpShowMyEasyErrorViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Plays on each appearance. Storing the player keeps it referenced while the screen lives, and
  // each new play replaces the previous one.
  player = KpScreenSound::play("ui_click_in");
}

void KpShowMyEasyErrorViewController::goBack(const std::shared_ptr<UIButton>&) {
  KpErrorBookScreens::pop(*this);
}

void KpShowMyEasyErrorViewController::showknowledge(const std::shared_ptr<UIControl>&) {
  // The analysis screen gets a copy of this point's `error` before it is pushed.
  auto analysis = MyErrorKnowledgeViewController::initWithNibName("MyErrorKnowledgeViewController");
  analysis->error = error;
  if (auto nav = navigationController()) nav->pushViewController(analysis, true);
}

void KpShowMyEasyErrorViewController::showmyerror(const std::shared_ptr<UIControl>&) {
  // Type "3" with only `knowledgepointid` set opens the browser for this point; the other fields
  // of the slot come out as "".
  auto browser = KpScreenSlots::make("MyErrorListViewController",
                                     Value{{"type", "3"}, {"knowledgepointid", KpErrorBookScreens::shown(error.knowledgeid)}});
  // An unregistered slot gives null, and nothing is pushed.
  if (browser && navigationController()) navigationController()->pushViewController(browser, true);
}

void KpShowMyEasyErrorViewController::retryTraning(const std::shared_ptr<UIControl>&) {
  // Type "7" and the point's id as `KnowledgePointCategoryId`; this slot is not registered by
  // `registerAll`, so it must be filled elsewhere for the push to happen.
  auto training = KpScreenSlots::make(
      "KpZTrainingViewController", Value{{"type", "7"}, {"KnowledgePointCategoryId", KpErrorBookScreens::shown(error.knowledgeid)}});
  if (training && navigationController()) navigationController()->pushViewController(training, true);
}
