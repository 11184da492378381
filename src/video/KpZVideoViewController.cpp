/*
 * Runs the explanation-video list. registerNib builds the screen in code (a background image and a
 * table below the top bar) and also registers the cell nib, and loadView takes that view, falling
 * back to the plain one. viewDidLoad wires the table, then netWork fetches the list for
 * textBookUnitId and appends models to videoListArray, which backs every table callback. Each cell
 * shows one visible, tappable button per question, up to five, and buttonClick finds its row
 * through the cell above the button and its question through the tag. A row tap opens the player
 * made by KpScreenSlots, a question button the training screen.
 */
#include "video/KpZVideoViewController.h"

#include "circleloading/CircleLoadingView.h"
#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIApplication.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITableView.h"
#include "video/KpZVideoCell.h"
#include "classify/KpLayout.h"

namespace {
using KpLayout::kPi;
constexpr const char* kConnectionFailed = "网络连接失败，请稍后重试";
}  // namespace

void KpZVideoViewController::registerNib() {
  // The cell nib comes before this nib's own guard, since cellForRowAtIndexPath loads
  // "KpZVideoCell" whenever no cell can be dequeued.
  KpZVideoCell::registerNib();
  if (UINib::hasNib("KpZVideoViewController")) return;
  UINib::registerNib("KpZVideoViewController", [](const std::shared_ptr<void>& owner) {
    // The owner is the controller passed to loadNibNamed; with no owner the view is still built
    // but no table outlet is set.
    auto vc = std::static_pointer_cast<KpZVideoViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = UIView::create(screen);
    auto background = UIImageView::create(screen);
    background->setImage(UIImage::imageNamed("back_02"));
    root->addSubview(background);
    // The table starts 64 points down and is 64 shorter than the screen, so it ends exactly at the
    // bottom edge.
    auto table = UITableView::create(CGRectMake(0, 64, screen.size.width, screen.size.height - 64));
    root->addSubview(table);
    if (vc) vc->tableView = table;
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<KpZVideoViewController> KpZVideoViewController::init() {
  registerNib();
  return create();
}

void KpZVideoViewController::loadView() {
  auto views = UINib::loadNibNamed("KpZVideoViewController", std::static_pointer_cast<void>(self()));
  // With no nib views the default view is used and tableView stays unset, so viewDidLoad skips the
  // table setup.
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void KpZVideoViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // Cleared first because netWork appends to the list rather than replacing it.
  videoListArray.clear();
  if (auto table = tableView.lock()) {
    auto self = this->self();
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    table->setBackgroundColor(UIColor::clearColor());
    table->rowHeight = 100;
    table->separatorColor = UIColor::clearColor();
  }
  netWork();
  initNavigationBar();
}

void KpZVideoViewController::initNavigationBar() {
  setTitle("讲解视频");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 32, 32));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->addTarget(self(), &KpZVideoViewController::goBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void KpZVideoViewController::goBack(const std::shared_ptr<UIControl>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void KpZVideoViewController::videoLeftButtonClick(const std::shared_ptr<UIControl>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Turns the root view a quarter turn and swaps its bounds: a 320 x 568 view gets bounds 568 x 320,
// then is centred on the screen so it covers it in landscape.
void KpZVideoViewController::doForceScreenRotate() {
  auto root = view();
  const CGSize size = root->frame().size;
  UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeRight, false);
  root->setTransform(CGAffineTransformMakeRotation(kPi / 2));
  root->setBounds(CGRectMake(0, 0, size.height, size.width));
  const CGRect screen = UIScreen::mainScreen().bounds();
  root->setCenter(CGPointMake(screen.size.width / 2, screen.size.height / 2));
}

void KpZVideoViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Off so the table's own 64-point offset is not added to by automatic insets.
  automaticallyAdjustsScrollViewInsets = false;
}

void KpZVideoViewController::netWork() {
  // The loading view is hidden again in both the success and the failure callback.
  CircleLoadingView::showInView(view(), "", true);
  // Both callbacks hold only a weak pointer and return at once when the controller is gone.
  std::weak_ptr<KpZVideoViewController> weak = self();
  auto ticket = requests_.start("videos");
  KpNetwork::GETWithURL(
      "/TeachingTask/ExplainVideoList", Value{{"TextBookUnitId", textBookUnitId}},
      ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A "data" key that is present but null shows the reply's message, e.g.
        // {"data":null,"message":"x"} toasts "x"; a reply without "data" also reads as null but
        // shows nothing, which is why hasData is checked apart.
        const bool hasData = reply.is_object() && reply.contains("data");
        const Value& data = valueFor(reply, "data");
        if (hasData && data.is_null()) {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
        } else if (data.is_array()) {
          for (const auto& v : data) self->videoListArray.push_back(KpZVideoModel::initWithDictionary(v));
          if (auto table = self->tableView.lock()) table->reloadData();
        }
        // Reached for any reply shape, so the loader never stays up after a success callback.
        CircleLoadingView::hideInView(self->view(), true);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError(kConnectionFailed);
      }));
}

long KpZVideoViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(videoListArray.size());
}

double KpZVideoViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  // Fixed at 100, the same as rowHeight and the height of the nib cell's frame.
  return 100;
}

std::shared_ptr<UITableViewCell> KpZVideoViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // The nib cell is made with reuse identifier "cell", so later rows can get it back here.
  auto cell = std::dynamic_pointer_cast<KpZVideoCell>(table->dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZVideoCell");
    cell = views.empty() ? nullptr : std::dynamic_pointer_cast<KpZVideoCell>(views.front());
    // When the nib gives no KpZVideoCell a plain cell is returned, which shows no name and no
    // buttons.
    if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
  }
  cell->setBackgroundColor(UIColor::clearColor());
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  const auto row = static_cast<std::size_t>(indexPath.row());
  // A row outside the list gets the cell unfilled.
  if (row >= videoListArray.size()) return cell;
  const KpZVideoModel& model = videoListArray[row];
  if (auto name = cell->nameLabel.lock()) name->setText(stringValue(model.name));

  // A reused cell first forgets the buttons of the row it showed before.
  auto self = this->self();
  auto content = cell->contentView();
  // Only this controller's targets are removed, and the background goes back to "videoButton2",
  // undoing the "videoButton1" that buttonClick sets on a tap.
  for (long tag = 11; tag <= 15; ++tag) {
    if (auto b = std::dynamic_pointer_cast<UIButton>(content->viewWithTag(tag))) {
      b->setAlpha(0);
      b->removeTarget(self.get(), UIControlEventAllEvents);
      b->setBackgroundImage(UIImage::imageNamed("videoButton2"), UIControlStateNormal);
    }
  }
  // Restored because a row with no questions left this label empty in the cell it was shown in.
  if (auto example = cell->exampleLbl.lock()) example->setText(KpZVideoCell::kExampleText);

  const std::size_t n = model.questionListArray.size();
  if (n > 0) {
    // With 2 questions buttons 11 and 12 show and 13 to 15 stay at alpha 0 with no target; with 7
    // only the first five are reachable.
    for (std::size_t i = 0; i < n && i < 5; ++i) {
      if (auto b = std::dynamic_pointer_cast<UIButton>(content->viewWithTag(static_cast<long>(11 + i)))) {
        b->setAlpha(1.0);
        // Added right after the removal above, so a reused cell holds one buttonClick target per
        // button.
        b->addTarget(self, &KpZVideoViewController::buttonClick, UIControlEventTouchUpInside);
      }
    }
  } else if (auto example = cell->exampleLbl.lock()) {
    example->setText("");
  }
  return cell;
}

void KpZVideoViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                              const NSIndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row());
  if (row >= videoListArray.size()) return;
  // The player is found by class name; when no slot makes it the tap does nothing. It is pushed
  // without animation, the bottom bar hidden.
  auto player = KpScreenSlots::make("DWCustomPlayerViewController",
                                    Value{{"videoId", stringValue(videoListArray[row].video)}, {"videoTitle", ""}});
  if (!player) return;
  player->hidesBottomBarWhenPushed = true;
  if (auto nav = navigationController()) nav->pushViewController(player, false);
}

void KpZVideoViewController::buttonClick(const std::shared_ptr<UIControl>& sender) {
  auto button = std::dynamic_pointer_cast<UIButton>(sender);
  if (!button) return;
  // Set before the checks below, so even a tap that opens nothing marks the button as used.
  button->setBackgroundImage(UIImage::imageNamed("videoButton1"), UIControlStateNormal);
  auto table = tableView.lock();
  auto content = button->superview();
  // The button is a direct subview of the content view, so the content view's superview is the
  // cell.
  auto cell = content ? std::dynamic_pointer_cast<UITableViewCell>(content->superview()) : nullptr;
  if (!table || !cell) return;
  const auto path = table->indexPathForCell(cell);
  if (!path) return;
  const auto row = static_cast<std::size_t>(path->row());
  // Tags start at 11, so the button tagged 13 stands for question index 2; the check below keeps
  // an index beyond the row's current questions from being read.
  const long q = button->tag() - 11;
  if (row >= videoListArray.size() || q < 0 || static_cast<std::size_t>(q) >= videoListArray[row].questionListArray.size()) {
    return;
  }
  const KpZVideoModel& video = videoListArray[row];
  auto training = KpScreenSlots::make(
      "KpZTrainingViewController",
      Value{{"type", "11"},
            {"targetId", stringValue(video.targetId)},
            {"questionId", stringValue(video.questionListArray[static_cast<std::size_t>(q)].questionId)}});
  if (!training) return;
  if (auto nav = navigationController()) nav->pushViewController(training, true);
}
