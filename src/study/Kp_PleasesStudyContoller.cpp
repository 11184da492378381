/*
 * Builds the free-study shelf: a title bar with a side-menu button and a region button, above a
 * paging carousel of textbook covers for the current region. netWork reads the region from user
 * defaults and asks /TextBook/GetTextBookListByRegion for its books. On success it refills
 * bookArray and rebuilds the carousel through creatFlowView, and the carousel's data source
 * methods read bookArray by page index. Each cover's tag is its index, which bookBtnClick turns
 * back into a book before pushing the unit choice. The "adressNetwork" notification reruns netWork
 * after a region change.
 */
#include "study/Kp_PleasesStudyContoller.h"

#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "quartz/CALayer.h"
#include "study/KpZSelectAreaViewController.h"
#include "study/Kp_ThereController.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "network/KpReply.h"

void Kp_PleasesStudyContoller::viewDidLoad() {
  // The base screen's background is not wanted here.
  auto v = view();
  // The image is added before the title bar, so the views from creatTitleView sit on top of it.
  auto background = UIImageView::create(v->frame());
  background->setImage(UIImage::imageNamed("back_01"));
  v->addSubview(background);
  creatTitleView();
}

void Kp_PleasesStudyContoller::creatTitleView() {
  const double w = UIScreen::mainScreen().bounds().size.width;
  auto self = this->self();
  auto titleView = UIView::create(CGRectMake(0, 0, w, 64));
  auto bar = UIImageView::create(titleView->bounds());
  bar->setImage(UIImage::imageNamed("nav"));
  titleView->addSubview(bar);
  auto title = UILabel::create(CGRectMake(0, 20, w, 30));
  title->setText("随意学");
  title->setTextColor(UIColor::whiteColor());
  title->setTextAlignment(NSTextAlignment::Center);
  titleView->addSubview(title);
  auto more = UIButton::buttonWithType(UIButtonType::Custom);
  more->setFrame(CGRectMake(14, 25, 29, 29));
  more->setImage(UIImage::imageNamed("more"), UIControlStateNormal);
  more->addTarget(self, &Kp_PleasesStudyContoller::showLeftView, UIControlEventTouchUpInside);
  titleView->addSubview(more);
  // right is kept as a field because netWork retitles it with the chosen region's name.
  right = UIButton::buttonWithType(UIButtonType::Custom);
  right->setFrame(CGRectMake(w - 90, 20, 80, 30));
  // Until a region is chosen, the button shows the region name stored with the logged-in user's
  // info.
  const Value user = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  right->setTitle(stringValue(valueFor(user, "RegionName")), UIControlStateNormal);
  right->setImage(UIImage::imageNamed("down"), UIControlStateNormal);
  right->contentHorizontalAlignment = UIControlContentHorizontalAlignment::Right;
  right->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  right->addTarget(self, &Kp_PleasesStudyContoller::placeBtnClick, UIControlEventTouchUpInside);
  titleView->addSubview(right);
  view()->addSubview(titleView);
  netWork();
  // The observer captures only a weak reference, so a notification that comes after the controller
  // is gone does nothing and does not keep it alive.
  std::weak_ptr<Kp_PleasesStudyContoller> weak = self;
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(self), "adressNetwork",
                                                    [weak](const NSNotification&) {
                                                      if (auto s = weak.lock()) s->netWork();
                                                    });
}

void Kp_PleasesStudyContoller::netWork() {
  // The list is emptied and the old carousel is taken down before the read, so the shelf is blank
  // while the read is on its way and stays blank if it fails.
  bookArray.clear();
  auto& defaults = NSUserDefaults::standardUserDefaults();
  std::string region = stringValue(defaults.objectForKey("regionCode"));
  // A chosen region (regionCode) wins over the user's own, and its saved name goes on the button;
  // otherwise the code comes from RegionCode in KpuserInfo and the title set by creatTitleView
  // stays.
  if (!region.empty()) {
    right->setTitle(stringValue(defaults.objectForKey("adressName")), UIControlStateNormal);
  } else {
    region = stringValue(valueFor(defaults.objectForKey("KpuserInfo"), "RegionCode"));
  }
  if (auto old = view()->viewWithTag(kCarouselTag)) old->removeFromSuperview();
  std::weak_ptr<Kp_PleasesStudyContoller> weak = self();
  KpNetwork::GETWithURL("/TextBook/GetTextBookListByRegion", Value{{"RegionId", region}},
                        requests_.start("covers").guard([weak](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    if (!KpReply::succeeded(reply)) {
      ProgressHUD_Toast::showError(valueFor(reply, "message"));
      return;
    }
    // Cleared again inside the reply so that only this reply's books are listed.
    self->bookArray.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      for (const auto& b : data) self->bookArray.push_back(KpPleaseStudy::initWithDictionary(b));
    }
    self->creatFlowView();
  }));
}

void Kp_PleasesStudyContoller::creatFlowView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = view();
  // One carousel at a time, even when two replies cross.
  if (auto old = v->viewWithTag(kCarouselTag)) old->removeFromSuperview();
  // Example on a 375 by 667 screen: the carousel is 375 by 333.5 and centred in the view, and each
  // page from sizeForPageInFlowView is 187.5 by about 222.3.
  auto carousel = PagedFlowView::create(CGRectMake(0, 0, s.width, s.height / 2));
  carousel->setCenter(CGPointMake(v->bounds().size.width / 2, v->bounds().size.height / 2));
  carousel->setTag(kCarouselTag);
  auto self = this->self();
  carousel->setDataSource(std::static_pointer_cast<PagedFlowViewDataSource>(self));
  carousel->setDelegate(std::static_pointer_cast<PagedFlowViewDelegate>(self));
  carousel->minimumPageAlpha = 0.5;
  carousel->minimumPageScale = 0.9;
  v->addSubview(carousel);
  carousel->reloadData();
}

long Kp_PleasesStudyContoller::numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>&) {
  return static_cast<long>(bookArray.size());
}

CGSize Kp_PleasesStudyContoller::sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>&) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  return CGSizeMake(s.width / 2, s.height / 3);
}

std::shared_ptr<UIView> Kp_PleasesStudyContoller::flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                                              long index) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto page = flowView->dequeueReusableCell();
  if (page) {
    // A reused page still holds the previous cover; its subviews are copied into a vector first
    // because removing them changes the list being walked.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(page->subviews())) old->removeFromSuperview();
  } else {
    page = UIView::create();
  }
  // An index outside bookArray gets an empty page instead of a read past the end of the vector.
  if (index < 0 || index >= static_cast<long>(bookArray.size())) return page;
  auto cover = UIButton::buttonWithType(UIButtonType::Custom);
  // The tag carries the book's index to bookBtnClick.
  cover->setTag(static_cast<int>(index));
  WebImage::setBackgroundImageWithURL(cover, stringValue(bookArray[index].bookImageURL), UIControlStateNormal,
                                      UIImage::imageNamed("vp_pic"));
  const auto& layer = cover->layer();
  layer->setCornerRadius(10);
  layer->setMasksToBounds(true);
  layer->setBorderColor(UIColor::colorWithRed(144 / 255.0, 144 / 255.0, 144 / 255.0, 1));
  layer->setBorderWidth(2);
  // The cover is inset 5 points on each side of the page width, so on a 375-point screen it is
  // 177.5 wide and as tall as the page.
  cover->setFrame(CGRectMake(5, 0, s.width / 2 - 10, s.height / 3));
  cover->accessibilityLabel = stringValue(bookArray[index].bookName);
  cover->addTarget(self(), &Kp_PleasesStudyContoller::bookBtnClick,
                   UIControlEventTouchUpInside);
  page->addSubview(cover);
  return page;
}

void Kp_PleasesStudyContoller::bookBtnClick(const std::shared_ptr<UIButton>& sender) {
  // The range is checked again because netWork may have replaced bookArray since the cover was
  // built.
  if (!sender || sender->tag() < 0 || sender->tag() >= static_cast<int>(bookArray.size())) return;
  auto units = std::make_shared<Kp_ThereController>();
  units->bookID = stringValue(bookArray[sender->tag()].bookId);
  // where marks the entry as coming from this shelf; Kp_ThereController passes it on to the module
  // list after a successful check.
  units->where = "suiyixue";
  units->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->pushViewController(units, true);
}

void Kp_PleasesStudyContoller::placeBtnClick() { presentViewController(KpZSelectAreaViewController::make(), true); }

// This screen only posts "slideaction"; whoever listens for it opens the side menu.
void Kp_PleasesStudyContoller::showLeftView() { NSNotificationCenter::defaultCenter().postNotificationName("slideaction"); }

void Kp_PleasesStudyContoller::btnclick() { presentViewController(std::make_shared<Kp_ThereController>(), true); }
