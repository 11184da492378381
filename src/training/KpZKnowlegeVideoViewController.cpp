/*
 * Builds the knowledge-point video screen. registerNib installs a builder that reuses the shared
 * follow-up frame titled "知识点视频", and loadView inflates it with this controller as owner, so the
 * frame image and the back target get wired. viewDidLoad then lays a collection view over that
 * frame and requests the video list for KnowledgePointCategoryId. The reply fills dataSource and
 * reloads the grid, and selecting an item pushes the player screen made by its slot name.
 * KnowledgePointCategoryId must be set before the view loads, because the request reads it there.
 */
#include "training/KpZKnowlegeVideoViewController.h"

#include "support/KpScreenSlots.h"
#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "training/FollowUpNib.h"
#include "training/KnowVideo.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

// The KnowVideo cell nib is registered first because viewDidLoad looks it up by name; the hasNib
// check turns repeated calls into a no-op.
void KpZKnowlegeVideoViewController::registerNib() {
  KnowVideo::registerNib();
  if (UINib::hasNib("KpZKnowlegeVideoViewController")) return;
  UINib::registerNib("KpZKnowlegeVideoViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<KpZKnowlegeVideoViewController>(owner);
    std::shared_ptr<UIButton> back;
    std::shared_ptr<UIImageView> kuang;
    std::shared_ptr<UILabel> heading;
    auto root = followUpNib("知识点视频", back, kuang, heading);
    // With a null owner the views are still built, but no outlet or back target is wired.
    if (vc) {
      vc->KuangIV = kuang;
      back->addTarget(vc, &KpZKnowlegeVideoViewController::Back, UIControlEventTouchUpInside);
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

// The name argument is ignored: loadView always loads the nib registered under the class name.
std::shared_ptr<KpZKnowlegeVideoViewController> KpZKnowlegeVideoViewController::initWithNibName(const std::string&) {
  registerNib();
  return std::make_shared<KpZKnowlegeVideoViewController>();
}

void KpZKnowlegeVideoViewController::loadView() {
  auto views = UINib::loadNibNamed("KpZKnowlegeVideoViewController",
                                   std::static_pointer_cast<void>(self()));
  // An empty result leaves the base class to make a plain view.
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void KpZKnowlegeVideoViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  auto layout = UICollectionViewFlowLayout::create();
  layout->itemSize = CGSizeMake(40, 60);
  layout->sectionInset = UIEdgeInsetsMake(20, 20, 20, 20);
  // The grid takes the frame image's origin and height but spans the screen width less 20 points;
  // on a 375-point screen it is 355 wide.
  myCO = UICollectionView::create(
      CGRectMake(KuangIV->x(), KuangIV->y(), UIScreen::mainScreen().bounds().size.width - 20, KuangIV->height()), layout);
  myCO->setBackgroundColor(UIColor::clearColor());
  myCO->registerNib(UINib::nibWithName("KnowVideo"), "KnowVideo");
  myCO->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
  myCO->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
  view()->addSubview(myCO);
  // The callback holds only a weak reference, so a screen popped before the reply arrives is not
  // kept alive, and its reply is dropped once lock() fails.
  std::weak_ptr<KpZKnowlegeVideoViewController> weak = self;
  // The reply callback is wrapped by the ticket that requests_ starts under the key "videos".
  auto ticket = requests_.start("videos");
  KpNetwork::GETWithURL("/TeachingTask/KnowledgePointCategoryVideoList",
                        Value{{"KnowledgePointCategoryId", KnowledgePointCategoryId}}, ticket.guard([weak](const Value& reply) {
                          auto s = weak.lock();
                          if (!s) return;
                          const Value& data = valueFor(reply, "data");
                          // Only a non-empty array adds videos, and it appends to dataSource
                          // rather than replacing it; an empty list or any other shape shows the
                          // reply's message as an error toast.
                          if (data.is_array() && !data.empty()) {
                            for (const auto& v : data) s->dataSource.push_back(WrongVideo::initWithDictionary(v));
                            s->myCO->reloadData();
                          } else {
                            ProgressHUD_Toast::showError(valueFor(reply, "message"));
                          }
                        }));
}

void KpZKnowlegeVideoViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void KpZKnowlegeVideoViewController::Back(const std::shared_ptr<UIControl>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long KpZKnowlegeVideoViewController::collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) {
  return static_cast<long>(dataSource.size());
}

std::shared_ptr<UICollectionViewCell> KpZKnowlegeVideoViewController::collectionView_cellForItemAtIndexPath(
    const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& indexPath) {
  // Cells are dequeued under the identifier registered in viewDidLoad and are returned without
  // being filled from dataSource.
  return cv->dequeueReusableCellWithReuseIdentifier("KnowVideo", indexPath);
}

void KpZKnowlegeVideoViewController::collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>&,
                                                                             const NSIndexPath& indexPath) {
  // The bound check ignores a selection whose index lies past the loaded list.
  const auto i = static_cast<std::size_t>(indexPath.item());
  if (i >= dataSource.size()) return;
  // The player gets the selected video's id and an empty title, and it is pushed without
  // animation.
  auto player = KpScreenSlots::make("DWCustomPlayerViewController", Value{{"videoId", dataSource[i].Video}, {"videoTitle", ""}});
  if (player && navigationController()) navigationController()->pushViewController(player, false);
}
