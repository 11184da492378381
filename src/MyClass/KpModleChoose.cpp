/*
 * Shows a board with a mode picture and a lever. Each tap on the lever plays the lever's animation
 * and, half a second later, moves the picture on, cycling through three pictures. count holds the
 * step of that cycle, and clickOkChoose reports it to the delegate before popping. On load the
 * page also asks the server for the modes of textBookId and keeps the reply's data in modes.
 */
#include "MyClass/KpModleChoose.h"

#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/NSRunLoop.h"
#include "network/KpNetwork.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"

void KpModleChoose::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  setTitle("模式选择");
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_01");
  auto ok = UIBarButtonItem::initWithTitle("确定", UIBarButtonItemStyle::Plain,
                                           UIBarButtonItem::Action(self, &KpModleChoose::clickOkChoose));
  ok->tintColor = UIColor::whiteColor();
  navigationItem()->rightBarButtonItem = ok;
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpModleChoose::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  std::weak_ptr<KpModleChoose> weak = self;
  // The reply is read with KpReply's IsOne reading; a refusal only shows the server's message and
  // leaves modes unchanged.
  KpNetwork::GETWithURL("/TextBook/GetLearningModeByTextBookId", Value{{"TextBookId", textBookId}},
                        requests_.start("modes").guard([weak](const Value& reply) {
    auto s = weak.lock();
    if (!s) return;
    if (KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
      s->modes = valueFor(reply, "data");
    } else {
      ProgressHUD_Toast::showError(valueFor(reply, "message"));
    }
  }));
  auto board = UIImageView::create(CGRectMake(35, 180, 250, 200));
  board->setImage(UIImage::imageNamed("moshiBg"));
  // The board has to take touches, or the lever inside it would never get its tap.
  board->setUserInteractionEnabled(true);
  view()->addSubview(board);
  modeImage = UIImageView::create(CGRectMake(43, 32, 158, 73));
  modeImage->setImage(UIImage::imageNamed("moshiBg-1"));
  board->addSubview(modeImage);
  lever = UIImageView::create(CGRectMake(226, 32, 50, 60));
  lever->setImage(UIImage::imageNamed("bs1"));
  lever->setUserInteractionEnabled(true);
  lever->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &KpModleChoose::tapLever));
  board->addSubview(lever);
}

void KpModleChoose::tapLever() {
  // Traced through: taps make count 1, 2, then 3. The picture shown is count plus one, except that
  // 3 shows picture 1, and count then goes back to 0. So picture 1 goes with count 0, picture 2
  // with 1 and picture 3 with 2.
  ++count;
  std::vector<std::shared_ptr<UIImage>> frames;
  for (int i = 1; i <= 5; ++i) {
    // Frames that fail to load are skipped, so the animation runs only the images found.
    if (auto image = UIImage::imageNamed("bs" + std::to_string(i) + ".png")) frames.push_back(image);
  }
  lever->animationImages = frames;
  lever->animationDuration = 0.5;
  lever->animationRepeatCount = 1;
  lever->startAnimating();
  // count is copied before the reset, so the delayed step still knows that a third tap happened.
  const int shown = count;
  if (count == 3) count = 0;
  std::weak_ptr<KpModleChoose> weak = self();
  dispatch_after(0.5, [weak, shown] {
    auto self = weak.lock();
    // The pictures run 2, 3, then 1 again.
    if (self) self->modeImage->setImage(UIImage::imageNamed("moshiBg-" + std::to_string(shown == 3 ? 1 : shown + 1)));
  });
}

void KpModleChoose::clickOkChoose() {
  // keep holds the page alive through the delegate call and the pop, which may release the last
  // other reference to it.
  auto keep = self();
  if (auto d = delegate.lock()) d->sendModleIndex(count);
  doBack();
}

void KpModleChoose::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
