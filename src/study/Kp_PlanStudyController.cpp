/*
 * Shows the study plan as a vertical collection with one page per plan owner, where an owner is a
 * class's textbook or the pupil's own. Each page holds a carousel of week cards. loadData asks for
 * the week list. handlePlanReply fills classArray, reloads the pages and rebuilds the title bar,
 * or switches to the textbook tabs when data is null. A carousel's tag is kCarouselTag plus the
 * owner, a card's tag is kWeekTag plus the week, and newTag repeats the carousel's tag.
 * buttonClick decodes these tags to ask whether a week may open and offers an unlock when it is
 * locked. The "week" request name also keeps a second week check from starting while one is on its
 * way.
 */
#include "study/Kp_PlanStudyController.h"

#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSTimer.h"
#include "foundation/NSUserDefaults.h"
#include "network/EnergyGet.h"
#include "network/KpNetwork.h"
#include "study/KpZJiaoCaiLieBiaoController.h"
#include "buttons/KpZ_Button.h"
#include "study/KpZ_Webview.h"
#include "study/Kp_TwoController.h"
#include "study/KpellOne.h"
#include "circleloading/CircleLoadingView.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIColor.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"
#include "support/KpShell.h"
#include "network/KpReply.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::screenSize;

}  // namespace

void Kp_PlanStudyController::viewDidLoad() {
  // The base screen's background is not wanted here.
  textBookArray.clear();
  // The owner list starts empty, so no page shows until the plan arrives.
  classArray.clear();
  auto v = view();
  auto background = UIImageView::create(v->frame());
  // The background image depends on the edition.
  background->setImage(UIImage::imageNamed(KpNetwork::isPrimarySchoolEdition() ? "back_01" : "app_bg"));
  v->addSubview(background);
  // myCo() creates the collection on its first call and returns the same one afterwards.
  v->addSubview(myCo());

  signBtn = UIButton::buttonWithType(UIButtonType::System);
  signBtn->setFrame(CGRectMake(20, 70, 80, 30));
  signBtn->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateNormal);
  signBtn->setTitle("点击签到", UIControlStateNormal);
  signBtn->titleLabel()->setFont(UIFont::systemFontOfSize(11));
  // The sign button is created every time, so the sign-in reply can remove it whether or not it
  // was shown.
  signBtn->addTarget(self(), &Kp_PlanStudyController::clickAlert,
                     UIControlEventTouchUpInside);
  const Value user = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  // Only a TodaySigned of 1 in the cached user info hides the button, so a missing entry shows it.
  if (intValue(valueFor(user, "TodaySigned")) != 1) v->addSubview(signBtn);
  // Asked last, so that the loading view lies over the background and the pages while the plan
  // comes.
  loadData();
}

void Kp_PlanStudyController::viewWillDisappear(bool animated) {
  Kp_baseViewController::viewWillDisappear(animated);
  // A tab root stays alive on another tab: a week's reply after this would push over whatever
  // the user went to.
  if (requests_.onItsWay("week")) {
    requests_.drop("week");
    // The HUD that buttonClick showed is removed along with its request, since no reply will come
    // to hide it now.
    ProgressHUD::hideHUDForView(view(), true);
  }
}

void Kp_PlanStudyController::viewWillAppear(bool animated) {
  Kp_baseViewController::viewWillAppear(animated);
  // One registration for the screen's life: "load" reloads the plan once, however often the
  // screen has appeared.
  if (observingLoad_) return;
  observingLoad_ = true;
  std::weak_ptr<Kp_PlanStudyController> weak = self();
  // The observer is passed as a weak pointer and the block holds only a weak reference, so the
  // registration does not keep the screen alive.
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(weak.lock()), "load",
                                                    [weak](const NSNotification&) {
                                                      if (auto self = weak.lock()) self->loadData();
                                                    });
}

std::shared_ptr<UICollectionView> Kp_PlanStudyController::myCo() {
  if (myCo_) return myCo_;
  const CGSize s = screenSize();
  auto layout = UICollectionViewFlowLayout::create();
  // Each page is the full screen width and three quarters of its height; for example, 375 by
  // 500.25 on a 375 by 667 screen.
  layout->itemSize = CGSizeMake(s.width, s.height * 0.75);
  // With no spacing and no insets, the pages sit edge to edge.
  layout->minimumInteritemSpacing = 0;
  layout->minimumLineSpacing = 0;
  layout->sectionInset = UIEdgeInsets{0, 0, 0, 0};
  layout->scrollDirection = UICollectionViewScrollDirection::Vertical;
  const CGRect bounds = view()->bounds();
  // The collection starts at 65, just under the 64-point title bar, and is 75 points shorter than
  // the view.
  myCo_ = UICollectionView::create(CGRectMake(0, 65, bounds.size.width, bounds.size.height - 75), layout);
  myCo_->setBackgroundColor(UIColor::clearColor());
  KpellOne::registerNib();
  // cellForItem dequeues "cell" and gets KpellOne cells from this nib.
  myCo_->registerNib(UINib::nibWithName("KpellOne"), "cell");
  auto self = this->self();
  myCo_->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
  myCo_->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
  return myCo_;
}

void Kp_PlanStudyController::loadData() {
  CircleLoadingView::showInView(view(), "", true);
  // The reply may rebuild the tab screen that holds this screen: it stays alive until the reply
  // has been handled.
  auto self = this->self();
  KpNetwork::GETWeekWithURL("/TextBook/TeachingPlanWeekList",
                            requests_.start("plan").guard([self](const Value& reply) { self->handlePlanReply(reply); }));
}

void Kp_PlanStudyController::handlePlanReply(const Value& reply) {
  // keep holds the controller until the end of the call, because next() may replace the tab screen
  // that holds it.
  auto keep = self();
  // A null reply only hides the loading view and shows an error toast.
  if (reply.is_null()) {
    ProgressHUD_Toast::showError(valueFor(reply, "message"));
    CircleLoadingView::hideInView(view(), true);
  } else if (hasKey(reply, "data") && valueFor(reply, "data").is_null()) {
    // A data field that is present but null means there is no plan, so the textbook tabs are shown
    // and the pages are not reloaded.
    next();
  } else {
    // Owners are rebuilt from scratch in reply order. A data field that is not an array gives
    // none.
    classArray.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      for (const auto& owner : data) classArray.push_back(KpClass::initWithDictionary(owner));
    }
    myCo()->reloadData();
    // The week cards are made now, not at the next drawing: each card's web page loads a turn
    // after its card, and a frame drawn in between showed the first week without its content.
    myCo()->layoutIfNeeded();
    CircleLoadingView::hideInView(view(), true);
  }
  // The title bar is rebuilt after every reply, failures included, and is added last so it lies
  // above the pages.
  creatTitleView();
}

void Kp_PlanStudyController::next() {
  if (auto shell = KpShell::shared()) shell->showTextbookTabs();
}

void Kp_PlanStudyController::creatTitleView() {
  const double w = screenSize().width;
  // The previous bar is removed first, so repeated replies do not stack bars.
  if (titleView_) titleView_->removeFromSuperview();
  titleView_ = UIView::create(CGRectMake(0, 0, w, 64));
  auto bar = UIImageView::create(titleView_->frame());
  bar->setImage(UIImage::imageNamed("nav"));
  titleView_->addSubview(bar);
  auto title = UILabel::create(CGRectMake(0, 20, w, 30));
  title->setText("规划学习");
  title->setTextColor(UIColor::whiteColor());
  title->setTextAlignment(NSTextAlignment::Center);
  titleView_->addSubview(title);
  auto self = this->self();
  auto add = UIButton::buttonWithType(UIButtonType::Custom);
  add->setFrame(CGRectMake(w - 43, 25, 31, 31));
  add->setImage(UIImage::imageNamed("add"), UIControlStateNormal);
  // The add button opens the textbook list. The more button asks for the side menu through a
  // notification.
  add->addTarget(self, &Kp_PlanStudyController::andButtonClick, UIControlEventTouchUpInside);
  titleView_->addSubview(add);
  auto more = UIButton::buttonWithType(UIButtonType::Custom);
  more->setFrame(CGRectMake(14, 25, 29, 29));
  more->setImage(UIImage::imageNamed("more"), UIControlStateNormal);
  more->addTarget(self, &Kp_PlanStudyController::showLeftView, UIControlEventTouchUpInside);
  titleView_->addSubview(more);
  view()->addSubview(titleView_);
}

// ---- Plan owners

long Kp_PlanStudyController::numberOfSectionsInCollectionView(const std::shared_ptr<UICollectionView>&) { return 1; }

long Kp_PlanStudyController::collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) {
  return static_cast<long>(classArray.size());
}

std::shared_ptr<UICollectionViewCell> Kp_PlanStudyController::collectionView_cellForItemAtIndexPath(
    const std::shared_ptr<UICollectionView>& collectionView, const NSIndexPath& indexPath) {
  auto cell = collectionView->dequeueReusableCellWithReuseIdentifier("cell", indexPath);
  auto one = std::dynamic_pointer_cast<KpellOne>(cell);
  if (!one) return cell;
  one->setBackgroundColor(UIColor::clearColor());
  auto area = one->MyView.lock();
  if (!area) return cell;
  area->setBackgroundColor(UIColor::clearColor());
  // A reused cell shows only its new page.
  for (const auto& old : std::vector<std::shared_ptr<UIView>>(area->subviews())) old->removeFromSuperview();
  const long row = indexPath.row();
  // A fresh page is built each time a cell is shown; nothing is kept between reloads.
  auto page = centerViewWithIndex(row);
  area->addSubview(page);
  std::weak_ptr<PagedFlowView> carousel =
      std::dynamic_pointer_cast<PagedFlowView>(page->viewWithTag(kCarouselTag + static_cast<int>(row)));
  const int week = row < static_cast<long>(classArray.size()) ? classArray[row].DefaultWeekIndex : 0;
  // DefaultWeekIndex counts from 1, so a default of 3 scrolls to page 2. The scroll is deferred so
  // it runs after the cell has been returned, and it is skipped if the carousel is gone by then.
  dispatch_after(0.001, [carousel, week] {
    if (auto c = carousel.lock()) c->scrollToPage(week - 1, false);
  });
  return cell;
}

std::shared_ptr<UIView> Kp_PlanStudyController::centerViewWithIndex(long index) {
  const CGSize s = screenSize();
  const double w = s.width, h = s.height;
  // ViewIndex records the owner that was built last; the week cards and buttonClick also set it.
  ViewIndex = static_cast<int>(index);
  // known guards every read of classArray below. An index out of range gives a page with empty
  // labels and a carousel with no cards.
  const bool known = index >= 0 && index < static_cast<long>(classArray.size());
  auto page = UIView::create(CGRectMake(0, 0, w, h));

  const CGRect titleFrame = CGRectMake(10, 0, w - 20, 70);
  // The body starts 20 points up inside the 70-point title strip, at y 50, and is 0.5625 of the
  // screen high; for example, about 375 points on a 667 screen.
  auto body = UIImageView::create(CGRectMake(10, CGRectGetMaxY(titleFrame) - 20, w - 20, h * 0.75 * 0.75));
  body->setImage(UIImage::imageNamed("006"));
  page->addSubview(body);
  // The title bar is added after the body, so it is drawn over the body's top edge.
  auto titleImage = UIImageView::create(titleFrame);
  titleImage->setImage(UIImage::imageNamed("classTitleBg"));
  page->addSubview(titleImage);
  auto classLabel = UILabel::create(CGRectMake(0, titleFrame.origin.y + 10, titleFrame.size.width, 20));
  classLabel->setText(known ? stringValue(classArray[index].className) : "");
  classLabel->setTextAlignment(NSTextAlignment::Center);
  page->addSubview(classLabel);
  // A pupil's own textbook has no class: no empty class bar above it.
  const bool inClass = known && !stringValue(classArray[index].className).empty();
  titleImage->setHidden(!inClass);
  classLabel->setHidden(!inClass);

  // The ribbon is 60% of the width and starts at one fifth, so it is centred; for example, from 75
  // to 300 on a 375-wide screen.
  auto bookImage = UIImageView::create(CGRectMake(w / 5, CGRectGetMaxY(titleFrame), w * 0.6, 50));
  bookImage->setImage(UIImage::imageNamed("jiaocaiName"));
  // Centred on the ribbon's plate, as far from its right fold as from its left one.
  auto bookLabel = UILabel::create(CGRectMake(40, 0, w * 0.6 - 80, 50));
  bookLabel->setText(known ? stringValue(classArray[index].textBookName) : "");
  bookLabel->setTextAlignment(NSTextAlignment::Center);
  bookLabel->setFont(UIFont::systemFontOfSize(14));
  bookLabel->setNumberOfLines(2);
  KpFitText::shrink(*bookLabel, 9);
  bookImage->addSubview(bookLabel);
  page->addSubview(bookImage);

  // The carousel sits just under the ribbon and is half as high as a page item.
  auto carousel = PagedFlowView::create(CGRectMake(15, CGRectGetMaxY(bookImage->frame()), w - 30, h * 0.75 * 0.5));
  auto self = this->self();
  carousel->setDelegate(std::static_pointer_cast<PagedFlowViewDelegate>(self));
  carousel->setDataSource(std::static_pointer_cast<PagedFlowViewDataSource>(self));
  // Side cards stay fully opaque but are drawn at 80% of their size.
  carousel->minimumPageAlpha = 1.0;
  carousel->minimumPageScale = 0.8;
  // The data-source methods receive only the carousel, so this tag is how they find its owner.
  carousel->setTag(kCarouselTag + static_cast<int>(index));
  page->addSubview(carousel);
  carousel->reloadData();
  return page;
}

// ---- Week cards

long Kp_PlanStudyController::numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) {
  // The owner is recovered from the tag. A carousel whose tag maps to no owner shows no cards.
  const long owner = flowView->tag() - kCarouselTag;
  if (owner < 0 || owner >= static_cast<long>(classArray.size())) return 0;
  return static_cast<long>(classArray[owner].teachingPlanArray.size());
}

CGSize Kp_PlanStudyController::sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>&) {
  const CGSize s = screenSize();
  // A card is 80 points narrower than the screen and 20 points shorter than the carousel; for
  // example, 295 by 230.125 on a 375 by 667 screen.
  return CGSizeMake(s.width - 80, s.height * 0.75 * 0.5 - 20);
}

std::shared_ptr<UIView> Kp_PlanStudyController::flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                                            long index) {
  const CGSize s = screenSize();
  auto page = flowView->dequeueReusableCell();
  if (page) {
    // A reused card is emptied before being filled again. The subview list is copied first, so the
    // loop does not walk a list it is changing.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(page->subviews())) old->removeFromSuperview();
  } else {
    page = UIView::create();
  }
  const int t = flowView->tag();
  const long owner = t - kCarouselTag;
  ViewIndex = static_cast<int>(owner);
  // An unknown owner or week gives an empty card.
  if (owner < 0 || owner >= static_cast<long>(classArray.size()) ||
      index >= static_cast<long>(classArray[owner].teachingPlanArray.size())) {
    return page;
  }
  const KpTextBook& week = classArray[owner].teachingPlanArray[index];

  // The frame image is 20 points narrower than the card and starts 10 points in, which leaves 10
  // points free on each side.
  auto frameImage = UIImageView::create(CGRectMake(10, 0, s.width - 100, s.height * 0.75 * 0.5 - 20));
  frameImage->setImage(UIImage::imageNamed("kuang1"));
  page->addSubview(frameImage);
  auto weekLabel = UILabel::create(CGRectMake(0, 10, 200, 20));
  weekLabel->setText(week.weekIndexName.value_or(""));
  weekLabel->setTextAlignment(NSTextAlignment::Center);
  weekLabel->setCenterX(frameImage->centerX());
  page->addSubview(weekLabel);
  auto caption = UILabel::create(CGRectMake(30, 30, 60, 30));
  caption->setText("教学内容");
  caption->setFont(UIFont::systemFontOfSize(12));
  caption->setNumberOfLines(0);
  page->addSubview(caption);

  auto self = this->self();
  const CGRect ff = frameImage->frame();
  // The web view sits 30 points in and 50 points down inside the frame image, and ends 10 points
  // above the image's bottom.
  auto web = KpZ_Webview::create(CGRectMake(30, 50, ff.size.width - 30, ff.size.height - 60));
  web->setBackgroundColor(UIColor::clearColor());
  web->setOpaque(false);
  // Like the card's button, the web view carries the week in its tag and the carousel's tag in
  // newTag, which is what webtap copies.
  web->setTag(kWeekTag + static_cast<int>(index));
  web->newTag = t;
  web->delegate = std::static_pointer_cast<UIWebViewDelegate>(self);
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_PlanStudyController::webtap);
  tap->delegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(self);
  // Touches go on to the web view as well as to the tap recognizer.
  tap->cancelsTouchesInView = false;
  web->addGestureRecognizer(tap);
  web->loadHTMLString(week.teachingContent.value_or(""));
  page->addSubview(web);

  auto button = KpZ_Button::buttonWithType(UIButtonType::Custom);
  // The button covers the whole frame image and is added after the web view.
  button->setFrame(ff);
  button->setTag(kWeekTag + static_cast<int>(index));
  button->newTag = t;
  button->addTarget(self, &Kp_PlanStudyController::buttonClick, UIControlEventTouchUpInside);
  page->addSubview(button);
  return page;
}

void Kp_PlanStudyController::flowView_didScrollToPage(const std::shared_ptr<PagedFlowView>&, long pageNumber) {
  // This only logs the page number.
  NSLog("plan week page " + std::to_string(pageNumber));
}

// ---- Opening a week

void Kp_PlanStudyController::buttonClick(const std::shared_ptr<KpZ_Button>& sender) {
  if (!sender) return;
  // The owner comes from newTag and the week from the tag. For example, newTag kCarouselTag+1 with
  // tag kWeekTag+4 means the second owner's fifth week.
  const long owner = sender->newTag - kCarouselTag;
  const long week = sender->tag() - kWeekTag;
  if (owner < 0 || owner >= static_cast<long>(classArray.size()) || week < 0 ||
      week >= static_cast<long>(classArray[owner].teachingPlanArray.size())) {
    return;
  }
  // Only one week request runs at a time; a second tap while one is on its way is ignored.
  if (requests_.onItsWay("week")) return;
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  ViewIndex = static_cast<int>(owner);
  indexBtn = week;
  // The reply handlers capture ref and read the owner id and week from it; they do not index
  // classArray again.
  const WeekRef ref{classArray[owner].ClassTextBookIdOrMyTextBookId, classArray[owner].teachingPlanArray[week]};
  // The next screen is created before the request and handed to the reply handler.
  auto list = std::make_shared<Kp_TwoController>();
  std::weak_ptr<Kp_PlanStudyController> weak = self();
  const Value fields{{"ClassTextBookIdOrMyTextBookId", stringValue(ref.ownerId)},
                     {"WeekIndex", ref.week.weeekIndex.value_or("")}};
  auto ticket = requests_.start("week");
  KpNetwork::GETWithURL(
      "/TextBook/BeforeGoTeachingTaskList", fields,
      ticket.guard([weak, list, ref](const Value& reply) {
        auto self = weak.lock();
        if (!self || !self->weekReplyTaken(reply)) return;
        // Code 0 means the week is open, so it is pushed. Code 1 means it is locked, so the unlock
        // question is asked. Any other code does nothing more.
        const int code = intValue(valueFor(reply, "code"));
        if (code == 0) {
          self->openWeek(list, ref);
        } else if (code == 1) {
          // The week is remembered for the alert's answer, which runs the unlock request.
          self->unlockTarget_ = ref;
          auto alert = UIAlertView::initWithTitle("提示", stringValue(valueFor(reply, "message")) + ",是否进行解锁",
                                                  std::static_pointer_cast<UIAlertViewDelegate>(self), "不解锁",
                                                  {"立即解锁"});
          // Tag 20 marks the unlock question. alertView_clickedButtonAtIndex treats every tag
          // other than 50 as this question.
          alert->setTag(20);
          alert->show();
        }
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideHUDForView(self->view(), true);
      }));
}

bool Kp_PlanStudyController::weekReplyTaken(const Value& reply) {
  // The HUD is hidden on every reply. The result is true only when the reply counts as a success
  // under KpReply's IsOne reading; otherwise the message is shown in a toast.
  ProgressHUD::hideHUDForView(view(), true);
  if (KpReply::succeeded(reply, KpReply::Reading::IsOne)) return true;
  ProgressHUD_Toast::showError(valueFor(reply, "message"), view());
  return false;
}

void Kp_PlanStudyController::openWeek(const std::shared_ptr<Kp_TwoController>& list, const WeekRef& ref) {
  list->teachingPlanId = ref.week.teachingPlanId.value_or("");
  list->teachingPlanWeekId = ref.week.teachingPlanId.value_or("");
  list->weekId = ref.week.weeekIndex.value_or("");
  list->ClassTextBookIdOrMyTextBookId = stringValue(ref.ownerId);
  // The bottom bar is hidden while the week's task list is on screen.
  list->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void Kp_PlanStudyController::webtap(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  // Only taps on a KpZ_Webview are handled. A temporary button carries the web view's tags into
  // buttonClick, so a tap on the card and a tap on its text take the same path.
  auto web = recognizer ? std::dynamic_pointer_cast<KpZ_Webview>(recognizer->view()) : nullptr;
  if (!web) return;
  auto button = KpZ_Button::buttonWithType(UIButtonType::Custom);
  button->setTag(web->tag());
  button->newTag = web->newTag;
  buttonClick(button);
}

void Kp_PlanStudyController::clickAlert() {
  // No prompt is shown while a sign-in is on its way.
  if (requests_.onItsWay("sign")) return;
  auto alert = UIAlertView::initWithTitle("小提示", "每日登录后签到即可获得能量块",
                                          std::static_pointer_cast<UIAlertViewDelegate>(self()),
                                          "取消", {"立即签到"});
  // Tag 50 marks the sign-in question.
  alert->setTag(50);
  alert->show();
}

void Kp_PlanStudyController::alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
  // Index 1 is the confirming button in both alerts; cancelling does nothing.
  if (buttonIndex != 1) return;
  std::weak_ptr<Kp_PlanStudyController> weak = self();
  if (alertView.tag() == 50) {
    if (requests_.onItsWay("sign")) return;
    auto signed_ = requests_.start("sign").guard([weak](const Value& reply) {
      auto self = weak.lock();
      if (!self) return;
      const std::string message = stringValue(valueFor(reply, "message"));
      if (KpReply::succeeded(reply)) {
        // A success with code 1 shows message_detail; any other success shows message.
        ProgressHUD_Toast::showSuccess(intValue(valueFor(reply, "code")) == 1 ? valueFor(reply, "message_detail")
                                                                               : valueFor(reply, "message"));
      } else if (message == "今天已经签到过了") {
        // Signed already (an earlier sign-in whose reply was lost): the pupil is signed.
        ProgressHUD_Toast::showSuccess(message);
      } else {
        // Any other failure keeps the button and shows nothing.
        return;
      }
      // The sign button is removed once the pupil counts as signed.
      if (self->signBtn) self->signBtn->removeFromSuperview();
    });
    // The guarded handler is called inside an unguarded wrapper, so the energy refresh runs
    // whether or not the guard lets the reply through.
    KpNetwork::GETWeekWithURL("/Sign/doSign", [signed_](const Value& reply) {
      // Whatever the end, the server may have counted the blocks (a reply lost after it did):
      // the count shown everywhere is what it holds.
      EnergyGet::sharedInstance().getEnergy();
      signed_(reply);
    });
    return;
  }
  // The unlock runs only for a week remembered from a code 1 reply, and never while another week
  // request is on its way.
  if (!unlockTarget_ || requests_.onItsWay("week")) return;
  const WeekRef ref = *unlockTarget_;
  ProgressHUD::showHUDAddedTo(view(), true);
  auto list = std::make_shared<Kp_TwoController>();
  const Value fields{{"ClassTextBookIdOrMyTextBookId", stringValue(ref.ownerId)},
                     {"WeekIndex", ref.week.weeekIndex.value_or("")}};
  // The unlock uses the "week" name, so it also blocks buttonClick until it ends.
  auto ticket = requests_.start("week");
  auto unlocked = ticket.guard([weak, list, ref](const Value& reply) {
    auto self = weak.lock();
    // After a successful unlock the week opens directly, without asking BeforeGoTeachingTaskList
    // again.
    if (self && self->weekReplyTaken(reply)) self->openWeek(list, ref);
  });
  auto failed = ticket.guard([weak](const Value&, const std::string&) {
    auto self = weak.lock();
    if (!self) return;
    ProgressHUD::hideHUDForView(self->view(), true);
  });
  // Both outcomes are wrapped the same way as the sign-in, so the energy refresh runs even when
  // the guards drop the reply.
  KpNetwork::GETWithURL(
      "/TextBook/TeachingTaskWeekUnlock", fields,
      [unlocked](const Value& reply) {
        // A refusal may follow an unlock whose reply was lost: the count is refreshed either way.
        EnergyGet::sharedInstance().getEnergy();
        unlocked(reply);
      },
      // The server may have unlocked the week and taken the blocks with only its reply lost.
      [failed](const Value& reply, const std::string& error) {
        EnergyGet::sharedInstance().getEnergy();
        failed(reply, error);
      });
}

// The side menu is left to whatever observes "slideaction".
void Kp_PlanStudyController::showLeftView() { NSNotificationCenter::defaultCenter().postNotificationName("slideaction"); }

void Kp_PlanStudyController::andButtonClick() {
  auto nav = navigationController();
  if (!nav) return;
  // Each tap makes a new textbook list and adds its view over the navigation controller's view, as
  // the navigation controller's child.
  jiaoCaiLiBiao = std::make_shared<KpZJiaoCaiLieBiaoController>();
  nav->view()->addSubview(jiaoCaiLiBiao->view());
  nav->addChildViewController(jiaoCaiLiBiao);
  jiaoCaiLiBiao->didMoveToParentViewController(nav);
}

void Kp_PlanStudyController::webViewDidFinishLoad(UIWebView& webView) {
  // The body's font is set to 13 px after each load, so every week's text shows at the same size.
  webView.stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('body')[0].style.fontSize='13px'");
}

void Kp_PlanStudyController::starButtonClicked(const std::shared_ptr<KpZ_Button>& sender) {
  if (!sender) return;
  auto& pending = starTimers_[sender.get()];
  if (pending) pending->invalidate();
  std::weak_ptr<Kp_PlanStudyController> weak = self();
  std::weak_ptr<KpZ_Button> button = sender;
  // Both the controller and the button are held weakly, so a freed screen or button skips the
  // action. The map entry is erased before the call.
  pending = NSTimer::scheduledTimerWithTimeInterval(0.5, false, [weak, button](NSTimer&) {
    auto self = weak.lock();
    auto b = button.lock();
    if (!self || !b) return;
    self->starTimers_.erase(b.get());
    self->todoSomething(b);
  });
}

void Kp_PlanStudyController::dd() { NSLog("dd"); }
