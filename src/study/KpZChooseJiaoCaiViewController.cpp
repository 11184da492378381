/*
 * Runs the textbook chooser screen, which draws its own background, top bar, menu or back button,
 * region button and title, then loads covers. Covers come either by the pupil's class (choose) or
 * by region (netWork). Both loaders start the request purpose "covers" on requests_ and pass the
 * reply to handleCovers, which refills chooseBookarray and builds a carousel. This controller is
 * the carousel's data source and delegate. Each cover button carries its index as its tag, which
 * bookCkick reads back. Closing runs through leftCkick, doBack or closeOverParent, depending on
 * popFromMain and flag.
 */
#include "study/KpZChooseJiaoCaiViewController.h"

#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "study/KpZSelectAreaViewController.h"
#include "textbooks/KpZSelectionModelController.h"
#include "study/Kp_ThereController.h"
#include "circleloading/CircleLoadingView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "quartz/CALayer.h"
#include "network/KpReply.h"

// Builds every view in code, then starts exactly one of the two cover loads, chosen by flag.
void KpZChooseJiaoCaiViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = view();
  // The strong self is the target of every button; `v` and `self` stay alive for the whole build.
  auto self = this->self();
  auto background = UIImageView::create(CGRectMake(0, 0, s.width, s.height));
  background->setImage(UIImage::imageNamed("back_01"));
  v->addSubview(background);
  auto bar = UIImageView::create(CGRectMake(0, 0, s.width, 64));
  bar->setImage(UIImage::imageNamed("nav"));
  v->addSubview(bar);
  auto left = UIButton::buttonWithType(UIButtonType::Custom);
  left->setFrame(CGRectMake(20, 20, 30, 30));
  // With popFromMain the left button shows "more", and leftCkick then posts "slideaction" instead
  // of closing.
  left->setBackgroundImage(UIImage::imageNamed(popFromMain ? "more" : "left"), UIControlStateNormal);
  left->addTarget(self, &KpZChooseJiaoCaiViewController::leftCkick, UIControlEventTouchUpInside);
  v->addSubview(left);
  // Kept as a member because netWork retitles it with the region name on each reload.
  right = UIButton::buttonWithType(UIButtonType::Custom);
  right->setFrame(CGRectMake(s.width - 90, 20, 80, 30));
  // A fixed title shown until netWork sets the stored region name; a class load (flag) never
  // replaces it.
  right->setTitle("苏州市", UIControlStateNormal);
  right->setImage(UIImage::imageNamed("down"), UIControlStateNormal);
  right->contentHorizontalAlignment = UIControlContentHorizontalAlignment::Right;
  right->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  right->addTarget(self, &KpZChooseJiaoCaiViewController::placeButtonClick, UIControlEventTouchUpInside);
  v->addSubview(right);
  auto title = UILabel::create();
  title->setText("教材选择");
  title->setTextColor(UIColor::whiteColor());
  title->setFont(UIFont::systemFontOfSize(18));
  title->sizeToFit();
  title->setCenter(CGPointMake(bar->centerX(), bar->centerY()));
  v->addSubview(title);

  // flag set means covers come from the pupil's class; otherwise they come from the stored region.
  if (flag) {
    choose();
  } else {
    netWork();
  }
  // A weak capture, so the notification block does not keep the chooser alive; a fired
  // notification after teardown does nothing.
  std::weak_ptr<KpZChooseJiaoCaiViewController> weak = self;
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(self), "adressNetwork",
                                                    [weak](const NSNotification&) {
                                                      if (auto s = weak.lock()) s->netWork();
                                                    });
  // Hidden here and shown again only by closeOverParent; a pop through the navigation controller
  // leaves it hidden.
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  // The navigation item's own back button goes to doBack, which unlike leftCkick ignores
  // popFromMain.
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpZChooseJiaoCaiViewController::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

// Reloads covers for the region stored in user defaults, falling back to the logged-in user's
// region when no region code is stored.
void KpZChooseJiaoCaiViewController::netWork() {
  chooseBookarray.clear();
  auto& defaults = NSUserDefaults::standardUserDefaults();
  std::string name = stringValue(defaults.objectForKey("adressName"));
  std::string region = stringValue(defaults.objectForKey("regionCode"));
  // An empty "regionCode" means no region was chosen, so both name and code are taken from
  // "KpuserInfo". A stored name without a code is ignored.
  if (region.empty()) {
    const Value user = defaults.objectForKey("KpuserInfo");
    name = stringValue(valueFor(user, "RegionName"));
    region = stringValue(valueFor(user, "RegionCode"));
  }
  right->setTitle(name, UIControlStateNormal);
  auto v = view();
  // The old carousel is found by kCarouselTag and removed before the read. Without this, each
  // reload would stack another carousel; on a failed read the screen is left without one.
  if (auto old = v->viewWithTag(kCarouselTag)) old->removeFromSuperview();
  CircleLoadingView::showInView(v, "", true);
  std::weak_ptr<KpZChooseJiaoCaiViewController> weak = self();
  // The newest read of the covers decides (the region may change while one is on its way).
  auto ticket = requests_.start("covers");
  KpNetwork::GETWithURL(
      "/TextBook/GetTextBookListByRegion", Value{{"RegionId", region}},
      ticket.guard([weak](const Value& reply) {
        if (auto self = weak.lock()) self->handleCovers(reply);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError("请求失败");
      }));
}

// Reads the covers of the pupil's class, using the "ClassId" kept in user defaults. It shares the
// "covers" purpose with netWork.
void KpZChooseJiaoCaiViewController::choose() {
  chooseBookarray.clear();
  CircleLoadingView::showInView(view(), "", true);
  std::weak_ptr<KpZChooseJiaoCaiViewController> weak = self();
  auto ticket = requests_.start("covers");
  KpNetwork::GETWithURL(
      "/Student/GetTextBook", Value{{"ClassId", stringValue(NSUserDefaults::standardUserDefaults().objectForKey("ClassId"))}},
      ticket.guard([weak](const Value& reply) {
        if (auto self = weak.lock()) self->handleCovers(reply);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError("请求失败");
      }));
}

void KpZChooseJiaoCaiViewController::handleCovers(const Value& reply) {
  // A reply that KpReply does not count as success under its IsOne reading shows the server's
  // "message" and builds no carousel.
  if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
    ProgressHUD_Toast::showError(valueFor(reply, "message"));
  } else {
    chooseBookarray.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      // A missing or non-array "data" leaves the list empty; the carousel is still built, with
      // zero pages.
      for (const auto& b : data) chooseBookarray.push_back(KpZChooseBook3::initWithDictionary(b));
    }
    creatFlowView();
  }
  // Hidden on both branches, so a refused reply does not leave the loading view up.
  CircleLoadingView::hideInView(view(), true);
}

// The carousel fills the screen width and half its height, centered vertically. On a 375×667
// screen that is a 375×333.5 frame centered at y 333.5.
void KpZChooseJiaoCaiViewController::creatFlowView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto carousel = PagedFlowView::create(CGRectMake(0, 0, s.width, s.height / 2));
  // The tag is how netWork finds and removes this carousel before the next load.
  carousel->setTag(kCarouselTag);
  carousel->setCenterY(s.height / 2);
  auto self = this->self();
  // The controller is cast to each interface because the carousel holds it as its data source and
  // delegate.
  carousel->setDataSource(std::static_pointer_cast<PagedFlowViewDataSource>(self));
  carousel->setDelegate(std::static_pointer_cast<PagedFlowViewDelegate>(self));
  carousel->minimumPageAlpha = 0.5;
  carousel->minimumPageScale = 0.9;
  view()->addSubview(carousel);
  carousel->reloadData();
}

long KpZChooseJiaoCaiViewController::numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>&) {
  return static_cast<long>(chooseBookarray.size());
}

// Each page is half the screen wide and a third of it high, for example 187.5×222.3 on a 375×667
// screen.
CGSize KpZChooseJiaoCaiViewController::sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>&) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  return CGSizeMake(s.width / 2, s.height / 3);
}

std::shared_ptr<UIView> KpZChooseJiaoCaiViewController::flowView_cellForPageAtIndex(
    const std::shared_ptr<PagedFlowView>& flowView, long index) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  // A reused page comes back with the previous cover still attached, so it is stripped first.
  auto page = flowView->dequeueReusableCell();
  if (page) {
    // A reused page shows only its new cover.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(page->subviews())) old->removeFromSuperview();
  } else {
    page = UIView::create();
  }
  // An index outside the list yields a blank page rather than reading past chooseBookarray.
  if (index < 0 || index >= static_cast<long>(chooseBookarray.size())) return page;
  auto cover = UIButton::buttonWithType(UIButtonType::Custom);
  // The tag carries the list index, which is the only link bookCkick has back to the tapped book.
  cover->setTag(static_cast<int>(index));
  // The "vp_pic" image stands in while the cover loads, and also when imageUrl is missing, since
  // "" is passed then.
  WebImage::setBackgroundImageWithURL(cover, chooseBookarray[index].imageUrl.value_or(""), UIControlStateNormal,
                                      UIImage::imageNamed("vp_pic"));
  cover->setBackgroundColor(UIColor::colorWithRed(44 / 255.0, 178 / 255.0, 219 / 255.0, 1));
  const auto& layer = cover->layer();
  layer->setBorderColor(UIColor::whiteColor());
  layer->setBorderWidth(2);
  layer->setCornerRadius(5);
  layer->setShadowColor(UIColor::blackColor());
  layer->setShadowOffset(CGSizeMake(1, 1));
  layer->setShadowOpacity(0.8);
  // Inset 5 on each side of the page. On a 375-wide screen: page 187.5, cover 177.5 wide.
  cover->setFrame(CGRectMake(5, 0, s.width / 2 - 10, s.height / 3));
  cover->accessibilityLabel = chooseBookarray[index].name.value_or("");
  cover->addTarget(self(), &KpZChooseJiaoCaiViewController::bookCkick,
                   UIControlEventTouchUpInside);
  page->addSubview(cover);
  return page;
}

// Handles a cover tap, keyed by the button's tag.
void KpZChooseJiaoCaiViewController::bookCkick(const std::shared_ptr<UIButton>& sender) {
  // The tag is re-checked against the list because a reload may have shrunk chooseBookarray since
  // the page was built.
  if (!sender || sender->tag() < 0 || sender->tag() >= static_cast<int>(chooseBookarray.size())) return;
  const KpZChooseBook3& book = chooseBookarray[sender->tag()];
  // Class mode opens the unit choice for this book, passing its id, the class flag and challenge
  // on to Kp_ThereController.
  if (flag) {
    auto units = std::make_shared<Kp_ThereController>();
    units->bookID = book.textBookId.value_or("");
    units->flag = true;
    units->challenge = challenge;
    units->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController()) nav->pushViewController(units, true);
    return;
  }
  // A cover tap while an add is on its way adds nothing, in this chooser or one opened since.
  if (KpZSelectionModelController::anyAddOnItsWay()) return;
  // The add runs through selectionRightButtonClicks on a new controller that is neither pushed nor
  // presented here. The chooser then closes through leftCkick.
  auto mode = std::make_shared<KpZSelectionModelController>();
  mode->textBookId = book.textBookId.value_or("");
  mode->popFromMain = popFromMain;
  mode->selectionRightButtonClicks();
  leftCkick();
}

// The close path depends on how the chooser was opened: as the main tab it asks for "slideaction";
// pushed by class it pops; otherwise it detaches from its parent.
void KpZChooseJiaoCaiViewController::leftCkick() {
  if (popFromMain) {
    NSNotificationCenter::defaultCenter().postNotificationName("slideaction");
  } else if (flag) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
  } else {
    closeOverParent();
  }
}

void KpZChooseJiaoCaiViewController::doBack() {
  if (flag) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
  } else {
    closeOverParent();
  }
}

// Detaches the chooser's view and controller from the parent that added them, and shows the tab
// bar hidden in viewDidLoad again.
void KpZChooseJiaoCaiViewController::closeOverParent() {
  // Holds a strong reference so removeFromParentViewController cannot free the controller before
  // this method returns.
  auto keep = self();
  auto v = view();
  v->setHidden(true);
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
  v->removeFromSuperview();
  removeFromParentViewController();
}

void KpZChooseJiaoCaiViewController::placeButtonClick() {
  presentViewController(KpZSelectAreaViewController::make(), true);
}
