#pragma once
#include "foundation/ObjectClass.h"
// The study plan home, first tab of the study set: one page per plan owner (class or own
// textbook) with a carousel of week cards. A card asks the web API whether its week is open and
// pushes the week task list, or offers to unlock the week with energy. It also carries the daily
// sign-in, a title bar that opens the side menu and my textbooks, and reloads on "load". A plan
// reply without data has the shell rebuild the tabs with the textbook choice first. A week's
// check or unlock whose reply comes after the screen was left (another tab, a pushed screen)
// opens nothing.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "network/KpRequestOwner.h"
#include "study/Kp_baseViewController.h"
#include "study/KpClass.h"
#include "pagedflow/PagedFlowView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegateFlowLayout.h"
#include "uikit/UIGestureRecognizer.h"
#include "web/UIWebView.h"

class KpZ_Button;
class KpZJiaoCaiLieBiaoController;
class Kp_TwoController;
class UIButton;
class NSTimer;

class Kp_PlanStudyController : public Kp_baseViewController,
                               public UIWebViewDelegate,
                               public UIGestureRecognizerDelegate,
                               public UICollectionViewDataSource,
                               public UICollectionViewDelegateFlowLayout,
                               public UIAlertViewDelegate,
                               public PagedFlowViewDataSource,
                               public PagedFlowViewDelegate {
 public:
  OBJECT_CLASS(Kp_PlanStudyController)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadData();
  // What the plan reply does: a transport failure's toast, the textbook choice when there is no
  // plan, else one page per owner; the title bar in any case.
  void handlePlanReply(const Value& reply);
  // Asks the shell for the tabs with the textbook choice first.
  void next();
  void creatTitleView();
  std::shared_ptr<UICollectionView> myCo();
  std::shared_ptr<UIView> centerViewWithIndex(long index);

  long numberOfSectionsInCollectionView(const std::shared_ptr<UICollectionView>& collectionView) override;
  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>& collectionView,
                                             long section) override;
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(
      const std::shared_ptr<UICollectionView>& collectionView, const NSIndexPath& indexPath) override;

  long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>& flowView) override;
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView,
                                                      long index) override;
  void flowView_didScrollToPage(const std::shared_ptr<PagedFlowView>& flowView, long pageNumber) override;

  void buttonClick(const std::shared_ptr<KpZ_Button>& sender);
  void webtap(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void clickAlert();
  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
  void showLeftView();
  void andButtonClick();
  void webViewDidFinishLoad(UIWebView& webView) override;
  // Not wired to any control: opens the sender's week 0.5 s after its last call.
  void starButtonClicked(const std::shared_ptr<KpZ_Button>& sender);
  void todoSomething(const std::shared_ptr<KpZ_Button>& sender) { buttonClick(sender); }
  void dd();
  void jiaoCaiLieBiaoView() {}

  std::vector<KpClass> classArray;
  std::vector<KpClass> textBookArray;
  int ViewIndex = 0;
  long indexBtn = 0;
  std::shared_ptr<UIButton> signBtn;
  std::shared_ptr<KpZJiaoCaiLieBiaoController> jiaoCaiLiBiao;
  long indexNum = 0;

  static constexpr int kCarouselTag = 10000;
  static constexpr int kWeekTag = 150;

 private:
  // The owner and week of a tap, copied at the tap: the unlock goes to them whatever the page
  // builds did to ViewIndex in the meantime.
  struct WeekRef {
    Value ownerId;
    KpTextBook week;
  };
  void openWeek(const std::shared_ptr<Kp_TwoController>& list, const WeekRef& ref);
  // A week check's or unlock's reply: the spinner goes; a refusal shows its message. True when it
  // succeeded.
  bool weekReplyTaken(const Value& reply);

  std::shared_ptr<UICollectionView> myCo_;
  std::shared_ptr<UIView> titleView_;
  std::optional<WeekRef> unlockTarget_;
  // Purposes: "plan", "sign", and "week" for a week's check or unlock (one at a time, so a
  // week's task list is pushed once).
  KpRequestOwner requests_;
  bool observingLoad_ = false;
  std::map<const KpZ_Button*, std::shared_ptr<NSTimer>> starTimers_;
};
