/*
 * Lists one class's pupils in a plain table and lets the teacher remove them. loadView builds the
 * table and makes the page its data source and delegate; viewDidLoad styles it and calls
 * loadMembers, whose reply fills allMemberArry and reloads the rows. A swipe's delete goes through
 * a confirming alert to remove, which posts the removal and, on success, takes out the row that
 * matches the pupil's id. A refused or failed removal asks for the whole list again. Requests run
 * under purposes of requests_: "list" for loads and "remove <id>" for each removal.
 */
#include "MyClass/KpMemberPage.h"

#include "MyClass/KpMemberCell.h"
#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIAlertAction.h"
#include "uikit/UIAlertController.h"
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
#include "uikit/UITableView.h"

void KpMemberPage::loadView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto v = UIView::create(CGRectMake(0, 0, s.width, s.height));
  v->setBackgroundColor(UIColor::whiteColor());
  // The table spans the view: the inset adjustment keeps its rows clear of the navigation bar.
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, s.width, s.height), UITableViewStyle::Plain);
  v->addSubview(table);
  setView(v);
  tableView = table;
  auto self = this->self();
  // self() gives the page's shared pointer, which is cast to each role the table asks for.
  table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
}

void KpMemberPage::viewDidLoad() {
  UIViewController::viewDidLoad();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  auto table = tableView.lock();
  // The table lies over the background.
  view()->bringSubviewToFront(table);
  // Clearing both the colour and the background view lets the image behind the table show between
  // the rows.
  table->setBackgroundColor(UIColor::clearColor());
  table->setBackgroundView(nullptr);
  table->separatorStyle = UITableViewCellSeparatorStyle::None;
  // Rows come from the "KpMemberCell" builder; cellForRowAtIndexPath dequeues them with the same
  // identifier.
  table->registerNib(UINib::nibWithName("KpMemberCell"), "KpMemberCell");
  // The list starts empty, so the table shows no rows until the first reply arrives.
  allMemberArry.clear();
  loadMembers();
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self(), &KpMemberPage::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  // setTitle still sets the plain title; viewWillAppear then puts the two-line label in the bar's
  // title view.
  setTitle(classNameText);
}

void KpMemberPage::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // A long class name takes the bar's second line, then a smaller font, rather than losing its
  // end; the bar's own title line holds only about ten characters.
  if (!titleLabel_) {
    titleLabel_ = UILabel::create(CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width - 100, 44));
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setNumberOfLines(2);
  }
  auto nav = navigationController();
  // The title colour follows the navigation bar's own title attributes; with no navigation
  // controller, or no colour set there, it falls back to black.
  auto color = nav ? nav->navigationBar()->titleTextAttributes.foregroundColor : nullptr;
  titleLabel_->setTextColor(color ? color : UIColor::blackColor());
  titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  titleLabel_->setText(classNameText);
  KpFitText::shrink(*titleLabel_, 9);
  navigationItem()->titleView = titleLabel_;
}

void KpMemberPage::loadMembers() {
  std::weak_ptr<KpMemberPage> weak = self();
  // Each load starts under the purpose "list". The reply goes through the ticket's guard and a
  // weak pointer, so nothing runs on a page that is gone.
  auto ticket = requests_.start("list");
  KpNetwork::GETWithURL(
      "/Teacher/ClassStudentList", Value{{"ClassId", clsId}}, ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A refused reply empties the rows through dropMembers, with the no-members message.
        if (!KpReply::succeeded(reply)) return self->dropMembers("该班级没有成员");
        const Value& data = valueFor(reply, "data");
        // Data that is not an array leaves the current rows as they were.
        if (!data.is_array()) return;
        // A good reply replaces the whole list, so pupils removed elsewhere disappear from it.
        self->allMemberArry.clear();
        for (const auto& m : data) self->allMemberArry.push_back(KpClassMember::initWithDictionary(m));
        if (auto t = self->tableView.lock()) t->reloadData();
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto self = weak.lock()) self->dropMembers("网络连接失败，请稍后重试");
      }));
}

void KpMemberPage::dropMembers(const std::string& message) {
  ProgressHUD_Toast::showError(message);
  allMemberArry.clear();
  if (auto t = tableView.lock()) {
    // Edit mode is ended before the reload, so no delete button is left showing on a row the
    // reload takes away.
    t->setEditing(false);
    t->reloadData();
  }
}

void KpMemberPage::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long KpMemberPage::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(allMemberArry.size());
}

double KpMemberPage::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) { return 64; }

std::shared_ptr<UITableViewCell> KpMemberPage::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                               const NSIndexPath& ip) {
  // A dequeue that does not give a KpMemberCell returns a plain cell, so the table still gets a
  // cell.
  auto cell = std::dynamic_pointer_cast<KpMemberCell>(tv->dequeueReusableCellWithIdentifier("KpMemberCell", ip));
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "KpMemberCell");
  cell->setBackgroundColor(UIColor::clearColor());
  const auto i = static_cast<std::size_t>(ip.row());
  // A row past the end of the list is returned unfilled rather than read out of range.
  if (i >= allMemberArry.size()) return cell;
  const KpClassMember& m = allMemberArry[i];
  // A pupil without a photo (null avatar) still shows a name and a time: each field falls back alone.
  cell->nameLbl->setText(stringValue(m.StudentName));
  cell->timeLbl->setText(stringValue(m.CreatDateTime));
  if (m.Avatar.is_null()) {
    // Cancelling stops an earlier load on this reused cell from replacing the placeholder with
    // another pupil's picture.
    WebImage::cancelCurrentImageLoad(cell->headImg.get());
    cell->headImg->setImage(UIImage::imageNamed("userIcon"));
  } else {
    // "userIcon" shows until the picture from the URL arrives.
    WebImage::setImageWithURL(cell->headImg, stringValue(m.Avatar), UIImage::imageNamed("userIcon"));
  }
  return cell;
}

// Every row can be swiped; commitEditingStyle acts only on Delete.
bool KpMemberPage::tableView_canEditRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) { return true; }

std::string KpMemberPage::tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                     const NSIndexPath&) {
  return "移除";
}

void KpMemberPage::tableView_commitEditingStyle(const std::shared_ptr<UITableView>&, UITableViewCellEditingStyle style,
                                                const NSIndexPath& ip) {
  if (style != UITableViewCellEditingStyle::Delete) return;
  const auto i = static_cast<std::size_t>(ip.row());
  if (i >= allMemberArry.size()) return;
  // The pupil's id is read now and captured, so the alert's answer removes that pupil even if the
  // rows change while it is up.
  const std::string studentId = stringValue(allMemberArry[i].StuentId);
  auto alert = UIAlertController::alertControllerWithTitle("提示", "你确定要移除吗?", UIAlertControllerStyle::Alert);
  std::weak_ptr<KpMemberPage> weak = self();
  alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default,
                                                  [weak, studentId](const std::shared_ptr<UIAlertAction>&) {
                                                    if (auto self = weak.lock()) self->remove(studentId);
                                                  }));
  // Cancel only closes the alert.
  alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel));
  presentViewController(alert, true);
}

void KpMemberPage::remove(const std::string& studentId) {
  const std::string purpose = "remove " + studentId;
  // Each pupil has a purpose of its own. A second removal of the same pupil is ignored while the
  // first is on its way, while other pupils can still be removed.
  if (requests_.onItsWay(purpose)) return;
  auto ticket = requests_.start(purpose);
  // The HUD is taken down in both the reply and the failure callback.
  ProgressHUD::showHUDAddedTo(view(), true);
  std::weak_ptr<KpMemberPage> weak = self();
  KpNetwork::POSTWithURL(
      "/Teacher/RemvoeStudent", Value{{"ClassId", clsId}, {"StudentId", studentId}},
      ticket.guard([weak, studentId](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        if (!KpReply::succeeded(reply)) {
          // The pupil may have left meanwhile: the rows show what the server has.
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          self->loadMembers();
          return;
        }
        ProgressHUD_Toast::showSuccess("删除成功");
        // The row is found by the pupil's id: another removal may have moved it.
        for (std::size_t i = 0; i < self->allMemberArry.size(); ++i) {
          if (stringValue(self->allMemberArry[i].StuentId) != studentId) continue;
          // The same index is erased from the array and deleted from the table, which keeps them
          // in step. For example, with pupils A, B, C and B removed, index 1 is erased and row 1
          // of section 0 is animated out.
          self->allMemberArry.erase(self->allMemberArry.begin() + static_cast<std::ptrdiff_t>(i));
          if (auto t = self->tableView.lock()) {
            t->deleteRowsAtIndexPaths({NSIndexPath(0, static_cast<long>(i))}, UITableViewRowAnimation::Automatic);
          }
          break;
        }
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        // With no reply it is unknown whether the pupil was removed, so the list is asked for
        // again.
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        ProgressHUD_Toast::showError("请求失败");
        self->loadMembers();
      }));
}
