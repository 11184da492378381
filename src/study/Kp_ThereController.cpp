/*
 * Shows the units of one textbook (bookID, set by the screen that pushes it) as a paging carousel
 * and opens the unit that is tapped. loadDataUnit reads /TextBook/TextBookUnitList into unitArray
 * and builds the carousel, and each card's button tag is its unit index. When flag is set, a tap
 * pushes the "KpTaskChoose" slot. Otherwise it checks /Freiarbeit/doFreiarbeit and pushes the
 * knowledge module list; a refusal shows an alert whose confirm button asks
 * /Freiarbeit/FreiarbeitUnLock and pushes the list on success. The check and the unlock share the
 * "unit" purpose of requests_, so only one is on its way at a time, and leaving the screen drops
 * it.
 */
#include "study/Kp_ThereController.h"

#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "media/AVAudioPlayer.h"
#include "net/WebImage.h"
#include "network/EnergyGet.h"
#include "network/KpNetwork.h"
#include "quartz/CALayer.h"
#include "support/KpScreenOpener.h"
#include "study/KpZKnowledgeModuleList.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "network/KpReply.h"

void Kp_ThereController::viewWillAppear(bool) {
  // The base class's step is not run.
  player = KpScreenSound::play("ui_click_in");
  // Run on every appearance, not only on load, so the bar and its back button are back when a
  // pushed screen returns.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void Kp_ThereController::viewDidLoad() {
  UIViewController::viewDidLoad();
  unitArray.clear();
  // The tab bar is hidden on load, and no method of this class shows it again.
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  if (auto nav = navigationController()) nav->navigationBar()->titleTextAttributes.foregroundColor = UIColor::whiteColor();
  navigationItem()->title = "单元选择";
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self(), &Kp_ThereController::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  auto v = view();
  auto background = UIImageView::create(v->frame());
  background->setImage(UIImage::imageNamed("back_02"));
  v->addSubview(background);
  // bookID must be set before the view loads, because the read sends it as TextBookId.
  loadDataUnit();
}

void Kp_ThereController::loadDataUnit() {
  std::weak_ptr<Kp_ThereController> weak = self();
  KpNetwork::GETWithURL("/TextBook/TextBookUnitList", Value{{"TextBookId", bookID}},
                        requests_.start("units").guard([weak](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    auto v = self->view();
    // On failure the toast is shown in this view and no carousel is built.
    if (!KpReply::succeeded(reply)) {
      ProgressHUD_Toast::showError(valueFor(reply, "message"), v);
      return;
    }
    self->unitArray.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      for (const auto& u : data) self->unitArray.push_back(KpTextBookUnit::initWithDictionary(u));
    }
    const CGSize s = UIScreen::mainScreen().bounds().size;
    auto carousel = PagedFlowView::create(CGRectMake(0, 0, s.width, s.height / 2));
    carousel->setCenter(CGPointMake(v->bounds().size.width / 2, v->bounds().size.height / 2));
    carousel->setDataSource(std::static_pointer_cast<PagedFlowViewDataSource>(self));
    carousel->setDelegate(std::static_pointer_cast<PagedFlowViewDelegate>(self));
    carousel->minimumPageAlpha = 0.5;
    carousel->minimumPageScale = 0.9;
    v->addSubview(carousel);
    carousel->reloadData();
  }));
}

void Kp_ThereController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // Only the check or unlock is dropped, and its spinner is hidden; the "units" read has its own
  // purpose and is left alone.
  if (requests_.onItsWay("unit")) {
    requests_.drop("unit");
    ProgressHUD::hideAllHUDsForView(view(), true);
  }
}

long Kp_ThereController::numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>&) {
  return static_cast<long>(unitArray.size());
}

CGSize Kp_ThereController::sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>&) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  // Pages are 60% of the screen width and 40% of its height; flowView_cellForPageAtIndex lays out
  // its card to the same numbers.
  return CGSizeMake(0.6 * s.width, 0.4 * s.height);
}

std::shared_ptr<UIView> Kp_ThereController::flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                                        long index) {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double pw = 0.6 * s.width, ph = 0.4 * s.height;
  auto page = flowView->dequeueReusableCell();
  if (page) {
    // The subviews are copied first because removing them from a reused page changes the list
    // being walked.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(page->subviews())) old->removeFromSuperview();
  } else {
    page = UIView::create();
  }
  // An index outside unitArray gets an empty page.
  if (index < 0 || index >= static_cast<long>(unitArray.size())) return page;
  const KpTextBookUnit& unit = unitArray[index];
  auto card = UIImageView::create(CGRectMake(10, 0, pw - 20, ph));
  card->setImage(UIImage::imageNamed("006"));
  card->layer()->setCornerRadius(5);
  card->setClipsToBounds(true);
  page->addSubview(card);
  auto name = UILabel::create(CGRectMake(0, 10, pw, 40));
  name->setText(stringValue(unit.unitName));
  name->setFont(UIFont::systemFontOfSize(14));
  name->setTextColor(UIColor::grayColor());
  name->setTextAlignment(NSTextAlignment::Center);
  page->addSubview(name);
  // Example on a 375 by 667 screen: the page is 225 by 266.8 and the card is 205 wide at x 10. The
  // picture is 165 by 212.8 at (30, 27), inset 30 on each side and 27 at top and bottom.
  const CGRect pictureFrame = CGRectMake(30, 27, pw - 60, ph - 54);
  auto picture = UIImageView::create(pictureFrame);
  picture->setContentMode(UIViewContentMode::ScaleAspectFit);
  // A missing or non-string image URL falls back to the bundled picture, and nothing is loaded.
  const std::string url = unit.bookImageURL.is_string() ? unit.bookImageURL.get<std::string>() : std::string();
  if (!url.empty()) {
    WebImage::setImageWithURL(picture, url, UIImage::imageNamed("give_task_01"));
  } else {
    picture->setImage(UIImage::imageNamed("give_task_01"));
  }
  page->addSubview(picture);
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  // The button covers only the picture, so taps on the name label or the card border do nothing.
  button->setFrame(pictureFrame);
  button->setTag(static_cast<int>(index));
  button->accessibilityLabel = stringValue(unit.unitName);
  button->addTarget(self(), &Kp_ThereController::unitBtnClick, UIControlEventTouchUpInside);
  page->addSubview(button);
  return page;
}

void Kp_ThereController::unitBtnClick(const std::shared_ptr<UIButton>& sender) {
  if (!sender || sender->tag() < 0 || sender->tag() >= static_cast<int>(unitArray.size())) return;
  const std::string unitId = stringValue(unitArray[sender->tag()].unitId);
  // str keeps the unit for the alert's unlock, which is not handed a unit of its own.
  str = unitId;
  // With flag set, the check is skipped and the task choice opens at once with challenge as its
  // Type.
  if (flag) {
    KpScreenOpener::pushSlot(*this, "KpTaskChoose", Value{{"bookUnitId", unitId}, {"Type", challenge}});
    return;
  }
  // A second tap while a check or unlock is on its way is ignored, so the module list is pushed at
  // most once per request.
  if (requests_.onItsWay("unit")) return;
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  std::weak_ptr<Kp_ThereController> weak = self();
  auto ticket = requests_.start("unit");
  KpNetwork::GETWithURL(
      "/Freiarbeit/doFreiarbeit", Value{{"TextBookUnitId", unitId}},
      ticket.guard([weak, unitId](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        // The reply must succeed under the IsOne reading and also carry a "code" of 0; anything
        // else, including a success with another code, shows the alert.
        if (KpReply::succeeded(reply, KpReply::Reading::IsOne) && intValue(valueFor(reply, "code")) == 0) {
          self->pushModules(unitId, self->where);
          return;
        }
        // Cancel is button 0 and 确定 is button 1, which alertView_clickedButtonAtIndex reads as the
        // request to unlock.
        UIAlertView::initWithTitle("提示", stringValue(valueFor(reply, "message")),
                                   std::static_pointer_cast<UIAlertViewDelegate>(self), "取消", {"确定"})
            ->show();
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        // A transport failure only takes the spinner away; no alert is shown.
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
      }));
}

void Kp_ThereController::pushModules(const std::string& unitId, const std::string& entryTag) {
  auto modules = std::make_shared<KpZKnowledgeModuleList>();
  modules->unitId = unitId;
  modules->where = entryTag;
  if (auto nav = navigationController()) nav->pushViewController(modules, true);
}

void Kp_ThereController::alertView_clickedButtonAtIndex(UIAlertView&, long buttonIndex) {
  // Any button other than 确定, or a tap while another check or unlock is on its way, does nothing.
  if (buttonIndex != 1 || requests_.onItsWay("unit")) return;
  const std::string unitId = str;
  ProgressHUD::showHUDAddedTo(view(), true);
  std::weak_ptr<Kp_ThereController> weak = self();
  auto ticket = requests_.start("unit");
  // Both callbacks are guarded by the same ticket before the request goes out; the energy refresh
  // in the outer lambdas below sits outside that guard.
  auto unlocked = ticket.guard([weak, unitId](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    ProgressHUD::hideAllHUDsForView(self->view(), true);
    if (!KpReply::succeeded(reply)) {
      ProgressHUD_Toast::showError(valueFor(reply, "message"));
      return;
    }
    // An unlocked unit is pushed with an empty entry tag, whereas the check path passes where.
    self->pushModules(unitId, "");
  });
  auto failed = ticket.guard([weak](const Value&, const std::string&) {
    auto self = weak.lock();
    if (!self) return;
    ProgressHUD::hideAllHUDsForView(self->view(), true);
  });
  KpNetwork::GETWithURL(
      "/Freiarbeit/FreiarbeitUnLock", Value{{"TextBookUnitId", unitId}},
      [unlocked](const Value& reply) {
        // A refusal may follow an unlock whose reply was lost: the count is refreshed either way.
        EnergyGet::sharedInstance().getEnergy();
        unlocked(reply);
      },
      // The server may have unlocked the unit and taken the blocks with only its reply lost.
      [failed](const Value& reply, const std::string& error) {
        EnergyGet::sharedInstance().getEnergy();
        failed(reply, error);
      });
}

void Kp_ThereController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
