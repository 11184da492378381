/*
 * Builds the challenge screen in code and fills its two tables: the upper from the issued list
 * (dataArray) and the lower from the received list (challengedArry). Each section is a heading
 * label followed by a table, and both sections sit inside one scroll view. layoutSections splits
 * the view's height between the two sections on every layout pass. Each appearance requests the
 * issued list and asks for the received list only from within that reply's handler, keeping the
 * two requests under named requests_ tickets. Both tables share this controller as data source and
 * delegate, and the callbacks tell them apart by comparing the table with tableView.
 */
#include "MyClass/KpZMyChallenge.h"

#include <algorithm>
#include <vector>

#include "MyClass/KpClassLook.h"
#include "MyClass/KpZChallengeCell.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "support/KpScreenOpener.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "network/KpReply.h"

namespace {

// The challenges of a list reply's data (none when it is no list).
std::vector<KpZChallengeModel> challengesIn(const Value& data) {
  std::vector<KpZChallengeModel> challenges;
  if (!data.is_array()) return challenges;
  for (const auto& c : data) {
    KpZChallengeModel m;
    // One model per element in reply order, so row i of a table shows element i of the list.
    m.setValuesForKeysWithDictionary(c);
    challenges.push_back(m);
  }
  return challenges;
}

// The heading is added before the table because fitSection finds them by position: heading at
// subviews()[0], table at [1].
std::shared_ptr<UITableView> section(const std::shared_ptr<UIView>& holder, const std::string& heading) {
  auto title = KpClassLook::title(CGRectZero);
  title->setText(heading);
  holder->addSubview(title);
  auto table = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
  table->separatorStyle = UITableViewCellSeparatorStyle::None;
  table->setBackgroundColor(UIColor::clearColor());
  holder->addSubview(table);
  return table;
}

// A section's heading along its top, its table under it.
void fitSection(const std::shared_ptr<UIView>& holder, CGRect frame) {
  holder->setFrame(frame);
  const auto& parts = holder->subviews();
  if (parts.size() < 2) return;
  // Example: a 375×300 frame puts the heading at 0,0 375×30 and the table at 10,30 355×270; a
  // frame under 30 high gives the table height 0.
  parts[0]->setFrame(CGRectMake(0, 0, frame.size.width, 30));
  parts[1]->setFrame(CGRectMake(10, 30, frame.size.width - 20, std::max(0.0, frame.size.height - 30)));
}

}  // namespace

void KpZMyChallenge::loadView() {
  // The nib: a main view holding a scroll view with the two sections, one above the other; they
  // share the room that the view has under the (opaque) navigation bar.
  const CGSize s = UIScreen::mainScreen().bounds().size;
  mainView = UIView::create(CGRectMake(0, 0, s.width, s.height));
  background_ = UIImageView::create(mainView->bounds());
  background_->setImage(UIImage::imageNamed("back_02"));
  mainView->addSubview(background_);
  scrollView = UIScrollView::create(mainView->bounds());
  mainView->addSubview(scrollView);
  myView = UIView::create();
  getView = UIView::create();
  scrollView->addSubview(myView);
  scrollView->addSubview(getView);
  tableView = section(myView, "我发起的挑战");
  tableView2 = section(getView, "我收到的挑战");
  auto self = this->self();
  for (const auto& t : {tableView, tableView2}) {
    t->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    t->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  }
  setView(mainView);
  // Run once here so both sections have frames before the first layout pass.
  layoutSections();
}

void KpZMyChallenge::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  layoutSections();
}

void KpZMyChallenge::layoutSections() {
  const CGRect b = view()->bounds();
  if (background_) background_->setFrame(b);
  scrollView->setFrame(b);
  const double half = b.size.height / 2;
  fitSection(myView, CGRectMake(0, 0, b.size.width, half));
  // Example: bounds 375×600 give half 300, the issued section at 0,0 375×300, the received one at
  // 0,300 and content 375×600. With receivedMovedUp_ the received section takes the issued
  // section's frame and is drawn over it, being added later, and the content shrinks to 375×300.
  fitSection(getView, receivedMovedUp_ ? myView->frame() : CGRectMake(0, half, b.size.width, half));
  scrollView->setContentSize(CGSizeMake(b.size.width, receivedMovedUp_ ? getView->height() : b.size.height));
}

void KpZMyChallenge::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self(), &KpZMyChallenge::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  if (auto nav = navigationController()) {
    nav->navigationBar()->titleTextAttributes.foregroundColor = UIColor::whiteColor();
    nav->navigationBar()->setBackgroundImage(UIImage::imageNamed("newt2"), UIBarMetrics::Default);
  }
  setTitle("我的挑战");
  dataArray.clear();
  challengedArry.clear();
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  // Both sections stay hidden until a request for their own list succeeds.
  myView->setHidden(true);
  getView->setHidden(true);
}

void KpZMyChallenge::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) {
    nav->navigationBar()->translucent = false;
    nav->setNavigationBarHidden(false, false);
  }
  // Stored in player so the sound's player is still referenced after this method returns.
  player = KpScreenSound::play("ui_click_in");
  // Loaded on every appearance: a challenge answered meanwhile shows as the server has it now.
  loadDataWithChallenge();
}

void KpZMyChallenge::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  if (auto nav = navigationController()) nav->navigationBar()->translucent = true;
}

void KpZMyChallenge::loadDataWithChallenge() {
  // Handlers hold only a weak pointer, so a reply arriving after the screen is gone locks nothing
  // and is ignored.
  std::weak_ptr<KpZMyChallenge> weak = self();
  // The received list of an earlier load follows an issued list that is no longer the latest.
  requests_.drop("received");
  auto ticket = requests_.start("issued");
  KpNetwork::GETWithURL(
      "/Student/GetChallenge", Value{{"ClassId", classId}}, ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // Refused without a word, as a pupil who issued none is refused too; when the pupil is
        // no longer in the class, the received list's refusal says so.
        if (!KpReply::succeeded(reply)) {
          // Clearing removes rows of an earlier appearance, so none outlives the refusal.
          self->clearIssued();
          return self->loadDataWithGetChallenged();
        }
        self->myView->setHidden(false);
        // The issued list is stored before the received request starts, because that reply's
        // handler reads dataArray.empty() to place the received section.
        self->dataArray = challengesIn(valueFor(reply, "data"));
        self->tableView->reloadData();
        self->loadDataWithGetChallenged();
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // A failed connection empties both lists and, unlike a refusal, sends no received request;
        // the sections keep their visibility, which is hidden on a first load.
        ProgressHUD_Toast::showError("网络连接失败，请稍后重试");
        self->clearIssued();
        self->clearReceived();
      }));
}

void KpZMyChallenge::clearIssued() {
  dataArray.clear();
  tableView->reloadData();
}

void KpZMyChallenge::clearReceived() {
  challengedArry.clear();
  tableView2->reloadData();
}

void KpZMyChallenge::loadDataWithGetChallenged() {
  std::weak_ptr<KpZMyChallenge> weak = self();
  // Named separately so the next loadDataWithChallenge can drop it before its own issued request
  // starts.
  auto ticket = requests_.start("received");
  KpNetwork::GETWithURL(
      "/Student/GetChallenged", Value{{"ClassId", classId}}, ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (!KpReply::succeeded(reply)) {
          // Unlike the silent issued refusal, this one shows the server's message before the rows
          // are emptied.
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          return self->clearReceived();
        }
        self->getView->setHidden(false);
        // Here dataArray holds this load's issued list, which is also empty after a refusal; in
        // that case the received section takes the upper half, the content shrinks to one section
        // and scrolling is switched on.
        if (self->dataArray.empty()) {
          self->receivedMovedUp_ = true;
          self->layoutSections();
          self->scrollView->scrollEnabled = true;
        }
        self->challengedArry = challengesIn(valueFor(reply, "data"));
        self->tableView2->reloadData();
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD_Toast::showError("网络连接失败，请稍后重试");
        self->clearReceived();
      }));
}

void KpZMyChallenge::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<UIImage> KpZMyChallenge::scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  return image ? image->resizedTo(size) : nullptr;
}

std::string KpZMyChallenge::resultImageName(const KpZChallengeModel& c) {
  if (intValue(c.ChallengeState) == 0) return "";
  // Example: StudentScore 80 against ChallengerScore 90 gives d = -10 and "my_cha_fall"; 95
  // against 90 gives "my_cha_win"; equal scores give "my_cha_ping".
  const float d = static_cast<float>(floatValue(c.StudentScore)) - static_cast<float>(floatValue(c.ChallengerScore));
  if (d < 0) return "my_cha_fall";
  if (d > 0) return "my_cha_win";
  return "my_cha_ping";
}

long KpZMyChallenge::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long) {
  // tableView reads the issued list; any other table reads the received list.
  return static_cast<long>(tv == tableView ? dataArray.size() : challengedArry.size());
}

double KpZMyChallenge::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) { return 100; }

std::shared_ptr<UITableViewCell> KpZMyChallenge::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                                 const NSIndexPath& ip) {
  // A reused cell comes first; otherwise the nib's last top-level view is used, and if that is not
  // a KpZChallengeCell, a plain empty cell with the same identifier is returned.
  auto cell = std::dynamic_pointer_cast<KpZChallengeCell>(tv->dequeueReusableCellWithIdentifier("KpZCHALLENGEID"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZChallengeCell", std::static_pointer_cast<void>(self()));
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZChallengeCell>(views.back());
    if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "KpZCHALLENGEID");
  }
  cell->setBackgroundColor(UIColor::clearColor());
  const auto& list = tv == tableView ? dataArray : challengedArry;
  const auto i = static_cast<std::size_t>(ip.row());
  if (i >= list.size()) return cell;
  const KpZChallengeModel& c = list[i];
  WebImage::setImageWithURL(cell->otherImg, stringValue(c.ChallengerAvatar), UIImage::imageNamed("userIcon"));
  cell->otherNmae->setText(stringValue(c.ChallengerName));
  cell->othersocer->setText(stringValue(c.ChallengerScore));
  WebImage::setImageWithURL(cell->myImg, stringValue(c.StudentAvatar), UIImage::imageNamed("userIcon"));
  cell->myname->setText(stringValue(c.StudentName));
  cell->mysocre->setText(stringValue(c.StudentScore));
  // Example: "Book", "Unit 1" and "Part A" show as "Book-Unit 1-Part A"; a missing part still
  // keeps its dash.
  cell->bookName->setText(stringValue(c.TextBookName) + "-" + stringValue(c.TextBookUnitName) + "-" +
                          stringValue(c.TextBookUnitPartName));
  cell->dateLabel->setText(stringValue(c.CreatedDateTime));
  const std::string result = resultImageName(c);
  // An empty name clears the stamp, so a reused cell that showed a decided challenge shows none on
  // an open one.
  cell->resultImg->setImage(result.empty() ? nullptr : UIImage::imageNamed(result));
  return cell;
}

void KpZMyChallenge::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) {
  // Issued challenges are not opened; only rows of the received list react.
  if (tv != tableView2) return;
  const auto i = static_cast<std::size_t>(ip.row());
  if (i >= challengedArry.size()) return;
  const KpZChallengeModel& c = challengedArry[i];
  const int state = intValue(c.ChallengeState);
  // State 0 opens the training screen with type "3" and the challenge's id, state 2 only reports
  // it finished, and any other state does nothing.
  if (state == 0) {
    KpScreenOpener::pushSlot(*this, "KpZTrainingViewController",
                             Value{{"type", "3"}, {"ChallengeId", stringValue(c.ChallengeId)}});
  } else if (state == 2) {
    ProgressHUD_Toast::showSuccess("该挑战已完成");
  }
}
