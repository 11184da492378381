/*
 * Lists the classmates of classId in a plain table and lets the pupil start a challenge against
 * one of them. loadView builds the table, and viewDidLoad fetches "/Student/MyClassmates" once.
 * The reply's elements are kept raw in dataArray, and the data source reads them by row. Each
 * cell's block carries its row's StudentId to challenge, which stores the id under "StudentId" in
 * user defaults and then opens the textbook chooser slot.
 */
#include "MyClass/KpZMemberViewController.h"

#include "MyClass/KpZMemberCell.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "support/KpScreenOpener.h"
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
#include "uikit/UIStoryboard.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "network/KpReply.h"

void KpZMemberViewController::loadView() {
  // The nib: the screen's view holding the table.
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = UIView::create(CGRectMake(0, 0, s.width, s.height));
  // The background is added first, so the clear table drawn above it shows it through.
  auto background = UIImageView::create(v->bounds());
  background->setImage(UIImage::imageNamed("back_02"));
  v->addSubview(background);
  tableView = std::make_shared<UITableView>(CGRectMake(0, 64, s.width, s.height - 64), UITableViewStyle::Plain);
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(UIColor::clearColor());
  v->addSubview(tableView);
  setView(v);
  auto self = this->self();
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
}

void KpZMemberViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The list is fetched only here, not on each appearance, so returning from a pushed screen keeps
  // the list as it was loaded.
  dataArray.clear();
  loadDataWithChallenge();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void KpZMemberViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // Hides the tab bar on every appearance.
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  // A long class name takes the bar's second line, then a smaller font, rather than losing its
  // end; the bar's own title line holds only about ten characters.
  if (!titleLabel_) {
    titleLabel_ = UILabel::create(CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width - 100, 44));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setNumberOfLines(2);
  }
  // The font goes back to 17 bold before KpFitText::shrink runs, so each appearance starts from
  // the same size.
  titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  titleLabel_->setText(clsName);
  KpFitText::shrink(*titleLabel_, 9);
  navigationItem()->titleView = titleLabel_;
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  // The back button is built anew on every appearance.
  back->addTarget(self(), &KpZMemberViewController::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  if (auto nav = navigationController()) {
    nav->setNavigationBarHidden(false, false);
    nav->navigationBar()->setBackgroundImage(UIImage::imageNamed("newt2"), UIBarMetrics::Default);
    nav->navigationBar()->titleTextAttributes.foregroundColor = UIColor::whiteColor();
  }
  setTitle(clsName);
  player = KpScreenSound::play("ui_click_in");
}

void KpZMemberViewController::loadDataWithChallenge() {
  // The callback holds the controller weakly, so a reply that arrives after it is gone does
  // nothing.
  std::weak_ptr<KpZMemberViewController> weak = self();
  KpNetwork::GETWithURL("/Student/MyClassmates", Value{{"ClassId", classId}},
                        requests_.start("list").guard([weak](const Value& reply) {
                          auto self = weak.lock();
                          if (!self) return;
                          // The list is cleared before the reply is read, so a refusal or a
                          // non-array data leaves the table empty rather than stale.
                          self->dataArray.clear();
                          if (!KpReply::succeeded(reply)) {
                            ProgressHUD_Toast::showError("你还没有小伙伴");
                          } else if (const Value& data = valueFor(reply, "data"); data.is_array()) {
                            for (const auto& m : data) self->dataArray.push_back(m);
                          }
                          // Reloads in every branch, so the table always shows the latest reply.
                          self->tableView->reloadData();
                        }));
}

void KpZMemberViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<UIImage> KpZMemberViewController::scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  return image ? image->resizedTo(size) : nullptr;
}

long KpZMemberViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(dataArray.size());
}

double KpZMemberViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  // Every row is a fixed 80 high, the same as the cell the nib builds.
  return 80;
}

std::shared_ptr<UITableViewCell> KpZMemberViewController::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                                          const NSIndexPath& ip) {
  // When no "MEMBERID" cell is free, nib "KpZMemberCell" is loaded with this controller as owner
  // and its last top-level view is taken. If that is not a KpZMemberCell, a plain default cell is
  // returned so the table still gets a row.
  auto cell = std::dynamic_pointer_cast<KpZMemberCell>(tv->dequeueReusableCellWithIdentifier("MEMBERID"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZMemberCell", std::static_pointer_cast<void>(self()));
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZMemberCell>(views.back());
    if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "MEMBERID");
  }
  cell->setBackgroundColor(UIColor::clearColor());
  const auto i = static_cast<std::size_t>(ip.row());
  // An index past dataArray's end returns the cell with its old contents.
  if (i >= dataArray.size()) return cell;
  const Value& m = dataArray[i];
  WebImage::setImageWithURL(cell->headimg, stringValue(valueFor(m, "Avatar")), UIImage::imageNamed("userIcon"));
  cell->name->setText(stringValue(valueFor(m, "StudentName")));
  cell->date->setText(stringValue(valueFor(m, "CreatedDateTime")));
  // The id is captured when the row is filled. A reused cell gets a new block on its next fill, so
  // a tap always challenges the student the row shows.
  const std::string studentId = stringValue(valueFor(m, "StudentId"));
  std::weak_ptr<KpZMemberViewController> weak = self();
  cell->block = [weak, studentId](int) {
    if (auto self = weak.lock()) self->challenge(studentId);
  };
  return cell;
}

void KpZMemberViewController::challenge(const std::string& studentId) {
  // The id is not among the slot's values; it reaches the chooser only through user defaults under
  // "StudentId", which is why it is saved before the push.
  NSUserDefaults::standardUserDefaults().setObject(studentId, "StudentId");
  KpScreenOpener::pushSlot(*this, "KpZChooseJiaoCaiViewController", Value{{"flag", true}, {"challenge", 3}});
}
