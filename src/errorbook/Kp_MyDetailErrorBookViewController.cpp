/*
 * Shows the questions answered wrongly on one day, errorDateTime, in a table made by a registered
 * nib builder that hands its label and table to the controller. viewDidAppear posts that date; a
 * reply refills errortitlearray and drops cached row heights before reloading, and requestState
 * then stops further requests. Each question is its own section with one row and a clear 10-high
 * footer as a gap, its height measured lazily into heights_. Choosing a question pushes the
 * browser made by KpScreenSlots with the day and the question's ids.
 */
#include "errorbook/Kp_MyDetailErrorBookViewController.h"

#include <algorithm>

#include "Lib/audio/KpScreenSound.h"
#include "errorbook/KpErrorBookScreens.h"
#include "errorbook/Kp_DetailErrorCellTableViewCell.h"
#include "foundation/Log.h"
#include "network/KpNetwork.h"
#include "support/KpScreenSlots.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"

// Registers the cell nib first, then this screen's nib once; later calls find the name and return.
// The builder puts the day label and the table on a fresh nib root, the table 6 below the 30-high
// label (72 + 30 = 102, table at 108).
void Kp_MyDetailErrorBookViewController::registerNib() {
  Kp_DetailErrorCellTableViewCell::registerNib();
  if (UINib::hasNib("Kp_MyDetailErrorBookViewController")) return;
  UINib::registerNib("Kp_MyDetailErrorBookViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<Kp_MyDetailErrorBookViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = KpErrorBookScreens::nibRoot();
    auto time = UILabel::create(CGRectMake(20, 72, screen.size.width - 40, 30));
    time->setFont(UIFont::boldSystemFontOfSize(16));
    time->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(time);
    auto table = UITableView::create(CGRectMake(20, 108, screen.size.width - 40, screen.size.height - 118));
    table->setBackgroundColor(UIColor::clearColor());
    table->separatorStyle = UITableViewCellSeparatorStyle::None;
    // A day may hold thousands of questions: a row's text is measured when the row is first
    // needed, the others count as one-line rows till then.
    table->estimatedRowHeight = 40;
    root->addSubview(table);
    // With no owner the views are still built and returned but bound to nothing, so viewDidLoad's
    // null checks skip them.
    if (vc) {
      vc->time = time;
      vc->maintable = table;
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<Kp_MyDetailErrorBookViewController> Kp_MyDetailErrorBookViewController::initWithNibName(
    const std::string&) {
  return KpErrorBookScreens::fromNib<Kp_MyDetailErrorBookViewController>();
}

void Kp_MyDetailErrorBookViewController::loadView() {
  KpErrorBookScreens::loadNibView(*this, "Kp_MyDetailErrorBookViewController");
}

void Kp_MyDetailErrorBookViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  automaticallyAdjustsScrollViewInsets = false;
  setTitle("我的错题集");
  KpErrorBookScreens::setBackButton(self, 32);
  // errorDateTime must already be set when the view loads for the label to show it.
  if (time) time->setText(errorDateTime);
  errortitlearray.clear();
  if (maintable) {
    maintable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    maintable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  }
}

void Kp_MyDetailErrorBookViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void Kp_MyDetailErrorBookViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // Asked until a reply has come; an appearance while the request is out sends nothing more.
  if (requestState || requests_.onItsWay("questions")) return;
  auto ticket = requests_.start("questions");
  std::weak_ptr<Kp_MyDetailErrorBookViewController> weak = self();
  KpNetwork::POSTWithURL(
      "/Examination/ShowErrorQuestions", Value{{"ErrorDateTime", errorDateTime}},
      ticket.guard([weak](const Value& reply) {
        auto s = weak.lock();
        if (!s) return;
        // Set for any reply reaching this handler, refused ones included, so such a reply also
        // ends the asking and leaves an empty list.
        s->requestState = true;
        s->errortitlearray.clear();
        // Heights measured for the old list would belong to other questions.
        s->heights_.clear();
        // Only a reply that KpReply reads as successful fills the list, from data.questionList.
        if (KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
          const Value& list = valueFor(valueFor(reply, "data"), "questionList");
          if (list.is_array()) {
            for (const auto& q : list) s->errortitlearray.push_back(ErrorTitle::initWithDict(q));
          }
        }
        if (s->maintable) s->maintable->reloadData();
      }),
      ticket.guard([](const Value&, const std::string& error) { NSLog("错题集请求失败 " + error); }));
}

void Kp_MyDetailErrorBookViewController::goBack(const std::shared_ptr<UIButton>&) {
  KpErrorBookScreens::pop(*this);
}

// The width is 185 under the screen's: on a 375-wide screen text wraps at 190. A bounding height
// of 58 gives 68; any height up to 30 gives the floor of 40.
double Kp_MyDetailErrorBookViewController::rowHeightForText(const std::string& text) {
  const double w = UIScreen::mainScreen().bounds().size.width - 185;
  NSTextAttributes attributes;
  attributes.font = UIFont::systemFontOfSize(12);
  const CGRect r = boundingRectWithSize(text, CGSizeMake(w, 1000), NSStringDrawingUsesLineFragmentOrigin, attributes);
  return std::max(r.size.height + 10, 40.0);
}

// One section per question, each with a single row, so indexPath.section picks the question and
// the footers space the questions apart.
long Kp_MyDetailErrorBookViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) {
  return static_cast<long>(errortitlearray.size());
}

long Kp_MyDetailErrorBookViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return 1;
}

double Kp_MyDetailErrorBookViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                             const NSIndexPath& indexPath) {
  const auto section = static_cast<std::size_t>(indexPath.section());
  if (section >= errortitlearray.size()) return 40;
  // A size mismatch means a new or not yet measured list, and every entry is reset to -1. For
  // three questions the first call makes {-1, -1, -1} and measures only the section asked for.
  if (heights_.size() != errortitlearray.size()) heights_.assign(errortitlearray.size(), -1);
  double& height = heights_[section];
  // Measured once; later calls for this section return the stored height until the list changes.
  if (height < 0) height = rowHeightForText(KpErrorBookScreens::shown(errortitlearray[section].questioncontent));
  return height;
}

double Kp_MyDetailErrorBookViewController::tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&, long) {
  return 10;
}

std::shared_ptr<UIView> Kp_MyDetailErrorBookViewController::tableView_viewForFooterInSection(
    const std::shared_ptr<UITableView>& tableView, long) {
  // Its 10 height matches tableView_heightForFooterInSection, so the clear footer is the gap
  // between questions.
  auto footer = UIView::create(CGRectMake(0, 0, tableView->width(), 10));
  footer->setBackgroundColor(UIColor::clearColor());
  return footer;
}

std::shared_ptr<UITableViewCell> Kp_MyDetailErrorBookViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<Kp_DetailErrorCellTableViewCell>(
      tableView->dequeueReusableCellWithIdentifier("errortitltcell"));
  // The cell nib is registered in registerNib; if loading yields no such cell, a plain cell
  // showing nothing is returned.
  if (!cell) {
    auto views = UINib::loadNibNamed("Kp_DetailErrorCellTableViewCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<Kp_DetailErrorCellTableViewCell>(views.front());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "errortitltcell");
  const auto section = static_cast<std::size_t>(indexPath.section());
  // A section past the list clears the label rather than keep a reused cell's text.
  cell->name->setText(section < errortitlearray.size() ? KpErrorBookScreens::shown(errortitlearray[section].questioncontent)
                                                       : std::string());
  return cell;
}

void Kp_MyDetailErrorBookViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                           const NSIndexPath& indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto section = static_cast<std::size_t>(indexPath.section());
  if (section >= errortitlearray.size()) return;
  const ErrorTitle& q = errortitlearray[section];
  // The browser is looked up by name through KpScreenSlots and given the day and the question's
  // ids as text; when no screen comes back or there is no navigation controller, the tap only
  // deselects.
  auto browser = KpScreenSlots::make("MyErrorListViewController",
                                     Value{{"type", "2"},
                                           {"errortime", errorDateTime},
                                           {"studentExaminationQuestionId", KpErrorBookScreens::shown(q.studentexamquestionid)},
                                           {"questionid", KpErrorBookScreens::shown(q.qusetid)}});
  if (browser && navigationController()) navigationController()->pushViewController(browser, true);
}
