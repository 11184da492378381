/*
 * A textbook picker screen that loads the books of a region and shows their covers in a paged
 * carousel. When `flag` is set, a tapped cover hands the book's name and id to the delegate and
 * pops the screen; otherwise it pushes the slot "Kp_ThereController". The region comes from the
 * saved "adressName" and "regionCode", with the user info as a fallback. An "adressNetwork"
 * notification reloads the list. Each load replaces the carousel found by `kCarouselTag`.
 */
#include "MyClass/KpMaterialsSelection.h"

#include "circleloading/CircleLoadingView.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "support/KpScreenOpener.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UITabBarController.h"
#include "network/KpReply.h"

void KpMaterialsSelection::viewDidLoad() {
  UIViewController::viewDidLoad();
  automaticallyAdjustsScrollViewInsets = false;
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  setTitle("教材选择");
  auto self = this->self();
  // If the saved user info has no "RegionName", the region button gets an empty title.
  const Value user = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  rightBtn = UIBarButtonItem::initWithTitle(stringValue(valueFor(user, "RegionName")), UIBarButtonItemStyle::Done,
                                            UIBarButtonItem::Action(self, &KpMaterialsSelection::areaCity));
  rightBtn->tintColor = UIColor::whiteColor();
  // The region button is left off the bar when `isHidden` is exactly "123456".
  if (isHidden != "123456") navigationItem()->rightBarButtonItem = rightBtn;
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpMaterialsSelection::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  netWork();
  std::weak_ptr<KpMaterialsSelection> weak = self;
  // The observer holds the screen only weakly, so the notification does not keep the screen alive.
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(self), "adressNetwork",
                                                    [weak](const NSNotification&) {
                                                      if (auto s = weak.lock()) s->netWork();
                                                    });
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
}

void KpMaterialsSelection::netWork() {
  _bookArray.clear();
  auto& defaults = NSUserDefaults::standardUserDefaults();
  std::string name = stringValue(defaults.objectForKey("adressName"));
  std::string code = stringValue(defaults.objectForKey("regionCode"));
  // An empty "regionCode" makes both the name and the code come from the user info, even when
  // "adressName" is set.
  if (code.empty()) {
    const Value user = defaults.objectForKey("KpuserInfo");
    name = stringValue(valueFor(user, "RegionName"));
    code = stringValue(valueFor(user, "RegionCode"));
  }
  rightBtn->title = name;
  // The bar's button was made with the old name: it takes the new one now, not when the screen
  // opens again.
  rightBtn->barView();
  if (auto nav = navigationController()) nav->navigationBar()->setNeedsLayout();
  auto v = view();
  // The old carousel is removed before the request, so a failed request leaves no carousel on
  // screen.
  if (auto old = v->viewWithTag(kCarouselTag)) old->removeFromSuperview();
  CircleLoadingView::showInView(v, "", true);
  std::weak_ptr<KpMaterialsSelection> weak = self();
  // Only the books of the region chosen last are shown.
  auto ticket = requests_.start("books");
  KpNetwork::GETWithURL(
      "/TextBook/GetTextBookListByRegion", Value{{"RegionId", code}},
      ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // The list is cleared again, so it holds only this reply's books.
        self->_bookArray.clear();
        // When the request fails, no carousel is built and the server's message is shown as an
        // error.
        if (KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
          const Value& data = valueFor(reply, "data");
          if (data.is_array()) {
            for (const auto& b : data) self->_bookArray.push_back(KpPleaseStudy::initWithDictionary(b));
          }
          self->buildCarousel();
        } else {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
        }
        CircleLoadingView::hideInView(self->view(), true);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError("网络连接失败，请稍后重试");
      }));
}

void KpMaterialsSelection::buildCarousel() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = view();
  if (auto old = v->viewWithTag(kCarouselTag)) old->removeFromSuperview();
  // The frame spans the screen below a 60-point top margin and is then centred in the view. For
  // example, on a 320 by 568 screen it is 320 by 508, centred at the view's middle.
  auto carousel = PagedFlowView::create(CGRectMake(0, 60, s.width, s.height - 60));
  carousel->setCenter(CGPointMake(v->bounds().size.width / 2, v->bounds().size.height / 2));
  carousel->setTag(kCarouselTag);
  auto self = this->self();
  carousel->setDataSource(std::static_pointer_cast<PagedFlowViewDataSource>(self));
  carousel->setDelegate(std::static_pointer_cast<PagedFlowViewDelegate>(self));
  carousel->minimumPageAlpha = 0.5;
  carousel->minimumPageScale = 0.7;
  v->addSubview(carousel);
  carousel->reloadData();
}

// The number of pages follows `_bookArray`, which each load refills before building the carousel.
long KpMaterialsSelection::numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>&) {
  return static_cast<long>(_bookArray.size());
}

CGSize KpMaterialsSelection::sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>&) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  // Each page is half the screen wide and a third of it high. For example, a 375 by 667 screen
  // gives pages about 187.5 by 222.3.
  return CGSizeMake(s.width / 2, s.height / 3);
}

std::shared_ptr<UIView> KpMaterialsSelection::flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>&, long index) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto cover = UIButton::buttonWithType(UIButtonType::Custom);
  cover->setFrame(CGRectMake(0, 0, s.width / 2, s.height / 3));
  // The tag carries the book's index back to `bookBtnClick`.
  cover->setTag(static_cast<int>(index));
  // An index outside the list gives a cover with no image and no label.
  if (index >= 0 && index < static_cast<long>(_bookArray.size())) {
    const KpPleaseStudy& book = _bookArray[static_cast<std::size_t>(index)];
    WebImage::setBackgroundImageWithURL(cover, stringValue(book.bookImageURL), UIControlStateNormal,
                                        UIImage::imageNamed("vp_pic"));
    cover->accessibilityLabel = stringValue(book.bookName);
  }
  cover->addTarget(self(), &KpMaterialsSelection::bookBtnClick, UIControlEventTouchUpInside);
  return cover;
}

void KpMaterialsSelection::bookBtnClick(const std::shared_ptr<UIButton>& sender) {
  // A tag outside the current list is ignored, for example after a reload that returned fewer
  // books.
  if (!sender || sender->tag() < 0 || sender->tag() >= static_cast<int>(_bookArray.size())) return;
  const KpPleaseStudy& book = _bookArray[static_cast<std::size_t>(sender->tag())];
  if (flag) {
    jiaocaiName = stringValue(book.bookName);
    bookId = stringValue(book.bookId);
    // `keep` holds the screen alive through the delegate call and the pop.
    auto keep = self();
    if (auto d = delegate.lock()) d->sendJiaoCaiName(jiaocaiName, bookId);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  // Passes the book's id, this screen's `classId` and `challenge`, and a `flag` of true.
  KpScreenOpener::pushSlot(*this, "Kp_ThereController",
                           Value{{"bookID", stringValue(book.bookId)}, {"classId", classId}, {"flag", true}, {"challenge", challenge}});
}

void KpMaterialsSelection::areaCity() {
  // The picker is presented only if the slot makes one.
  if (auto picker = KpScreenSlots::make("KpZSelectAreaViewController")) presentViewController(picker, true);
}

void KpMaterialsSelection::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
