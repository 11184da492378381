/*
 * Draws the mode chooser over a full-screen background and cycles its three mode pictures on taps
 * of an enlarged area around the joystick. On confirmation it either reports the mode to the
 * delegate (flag set) or posts an add of the textbook to the server. Adds are tracked in one
 * request owner keyed by book id, so a second add of a book still on its way sends nothing. A
 * successful reply toasts, may rebuild the study tabs, hides the superview and posts "netWork".
 */
#include "textbooks/KpZSelectionModelController.h"

#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSNotificationCenter.h"
#include "network/KpNetwork.h"
#include "network/KpRequestOwner.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "support/KpShell.h"
#include "network/KpReply.h"

void KpZSelectionModelController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The layout uses the screen's bounds, not the view's, so every position below is in screen
  // points.
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = view();
  auto self = this->self();
  auto background = UIImageView::create(CGRectMake(0, 0, s.width, s.height));
  background->setImage(UIImage::imageNamed("back_01"));
  v->addSubview(background);
  // The bar is a 64-point image at the top. Under it, the back button sits at (20, 20) and "确定" is
  // right-aligned in an 80-point button 90 points in from the right edge.
  auto bar = UIImageView::create(CGRectMake(0, 0, s.width, 64));
  bar->setImage(UIImage::imageNamed("nav"));
  v->addSubview(bar);
  auto left = UIButton::buttonWithType(UIButtonType::Custom);
  left->setFrame(CGRectMake(20, 20, 30, 30));
  left->setBackgroundImage(UIImage::imageNamed("left"), UIControlStateNormal);
  left->addTarget(self, &KpZSelectionModelController::selectionLeftButtonClick, UIControlEventTouchUpInside);
  v->addSubview(left);
  auto right = UIButton::buttonWithType(UIButtonType::Custom);
  right->setFrame(CGRectMake(s.width - 90, 20, 80, 30));
  right->setTitle("确定", UIControlStateNormal);
  right->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  right->contentHorizontalAlignment = UIControlContentHorizontalAlignment::Right;
  right->addTarget(self, &KpZSelectionModelController::selectionRightButtonClick, UIControlEventTouchUpInside);
  v->addSubview(right);
  auto title = UILabel::create();
  title->setText("模式选择");
  title->setTextColor(UIColor::whiteColor());
  title->setFont(UIFont::systemFontOfSize(18));
  title->sizeToFit();
  title->setCenter(CGPointMake(bar->centerX(), bar->centerY()));
  v->addSubview(title);

  auto frameImage = UIImageView::create(CGRectMake(0, 0, 280, 225));
  frameImage->setImage(UIImage::imageNamed("moshiBg"));
  // The frame is centred on the screen, and the selection picture and the joystick are placed
  // relative to its centre c.
  frameImage->setCenter(CGPointMake(s.width / 2, s.height / 2));
  v->addSubview(frameImage);
  const CGPoint c = frameImage->center();
  moshiChoose = UIImageView::create(CGRectMake(0, 0, 170, 80));
  moshiChoose->setImage(UIImage::imageNamed("moshiBg-1"));
  moshiChoose->setCenter(CGPointMake(c.x - 2, c.y - 34));
  // The tag carries the chosen mode: it starts at 1, panGesture moves it, and
  // selectionRightButtonClick sends it.
  moshiChoose->setTag(1);
  v->addSubview(moshiChoose);
  yaogan = UIImageView::create(CGRectMake(0, 0, 48, 125));
  yaogan->setImage(UIImage::imageNamed("bs1"));
  yaogan->setCenter(CGPointMake(c.x + 142, c.y - 33));
  std::vector<std::shared_ptr<UIImage>> frames;
  // The frames bs1 to bs5 play once over half a second on each tap.
  for (int i = 1; i <= 5; ++i) frames.push_back(UIImage::imageNamed("bs" + std::to_string(i)));
  yaogan->animationImages = frames;
  yaogan->animationDuration = 0.5;
  yaogan->animationRepeatCount = 1;
  v->addSubview(yaogan);
  moshiImageArray.clear();
  // Index i holds moshiBg-(i+1), so index i shows the picture of mode i+1.
  for (int i = 1; i <= 3; ++i) moshiImageArray.push_back(UIImage::imageNamed("moshiBg-" + std::to_string(i)));
  const CGRect j = yaogan->frame();
  auto stick = UIButton::buttonWithType(UIButtonType::Custom);
  // The hit area reaches 44 points past each side and 88 above and below the joystick. For the
  // 48x125 joystick that gives a 136x301 button.
  stick->setFrame(CGRectMake(j.origin.x - 44, j.origin.y - 88, j.size.width + 88, j.size.height + 176));
  stick->accessibilityLabel = "摇杆";
  stick->addTarget(self, &KpZSelectionModelController::panGesture, UIControlEventTouchUpInside);
  v->addSubview(stick);
}

void KpZSelectionModelController::panGesture() {
  ++tapCount;
  // tapCount % 3 runs 1, 2, 0, 1, … so successive taps give modes 2, 3, 1, 2, …; the third tap
  // shows moshiBg-1 with tag 1.
  const int index = tapCount % 3;
  // The size check guards the index, while the tag is set regardless.
  if (index < static_cast<int>(moshiImageArray.size())) moshiChoose->setImage(moshiImageArray[index]);
  moshiChoose->setTag(index + 1);
  yaogan->startAnimating();
  // Holding the returned player keeps the sound alive until the next tap replaces it.
  player = KpScreenSound::play("ui_page");
}

void KpZSelectionModelController::selectionLeftButtonClick() {
  // When presented by the start-week screen, back dismisses. Otherwise the view was added as a
  // child, so it is detached from both its superview and its parent.
  if (flag) {
    dismissViewControllerAnimated(true);
    return;
  }
  // The strong reference keeps the controller alive through removal from its parent during this
  // call.
  auto keep = self();
  view()->removeFromSuperview();
  removeFromParentViewController();
}

void KpZSelectionModelController::selectionRightButtonClick() {
  // Without the picture view, mode 1 is sent.
  choose(std::to_string(moshiChoose ? moshiChoose->tag() : 1), true);
}

namespace {
// The adds outlive the chooser that started them (it closes at the tap), so they are owned here,
// one purpose per book.
KpRequestOwner& adds() {
  static KpRequestOwner owner;
  return owner;
}
}  // namespace

bool KpZSelectionModelController::addOnItsWay(const std::string& textBookId) { return adds().onItsWay(textBookId); }

bool KpZSelectionModelController::anyAddOnItsWay() { return adds().anyOnItsWay(); }

// This is the unshown path: it always uses mode "1" and never dismisses.
void KpZSelectionModelController::selectionRightButtonClicks() { choose("1", false); }

void KpZSelectionModelController::choose(const std::string& mode, bool dismissAfterReport) {
  // Both paths hide the chooser and show the tab bar again before anything else.
  view()->setHidden(true);
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
  if (flag) {
    // The delegate is weak; if it is gone, no mode is reported, yet the dismissal still happens
    // when asked for.
    if (auto d = delegate.lock()) d->sendModleIndex(mode);
    if (dismissAfterReport) dismissViewControllerAnimated(true);
    return;
  }
  // While an add of the same book is on its way, nothing is sent; the earlier reply covers this
  // request too.
  if (addOnItsWay(textBookId)) return;
  // Held by its own request: the unshown controller lives until the reply has been handled.
  auto self = this->self();
  // The book is marked as on its way under its id before the request goes out, so a repeat tap
  // during the request returns above.
  auto ticket = adds().start(textBookId);
  KpNetwork::POSTWithURL(
      "/TextBook/CreateMyTextBook", Value{{"TextBookId", textBookId}, {"LearningMode", mode}},
      ticket.guard([self](const Value& reply) {
        self->view()->setHidden(true);
        // Only a reply the server marks as success counts as an add. Any other reply toasts the
        // server's message and adds nothing.
        if (KpReply::succeeded(reply, KpReply::Reading::IsOne)) return self->added(valueFor(reply, "message"));
        ProgressHUD_Toast::showError(valueFor(reply, "message"));
      }),
      ticket.guard([](const Value&, const std::string&) { ProgressHUD_Toast::showError("请求失败"); }));
}

void KpZSelectionModelController::added(const Value& message) {
  ProgressHUD_Toast::showSuccess(message);
  // The tab screen is rebuilt only when the chooser was opened from the first tab, and only if a
  // shell is set.
  if (popFromMain) {
    if (auto shell = KpShell::shared()) shell->showStudyTabs();
  }
  // The chooser's host view is hidden along with it.
  if (auto super = view()->superview()) super->setHidden(true);
  // The notification is posted with no object or user info.
  NSNotificationCenter::defaultCenter().postNotificationName("netWork");
}
