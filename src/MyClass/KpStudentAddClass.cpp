/*
 * Builds the pupil's join screen and runs two kinds of request through `requests_`: a search under
 * the key "search", and one join per class under "join <class id>". A search reply replaces
 * `clsArry` and fills the table, which is created on the first success. A join reply either
 * removes that class from the hits or turns its button back on. `count` stays 0 exactly while no
 * table is on screen, so `searchClass` builds a table only then and `removeTable` resets it.
 * Replies and cell taps reach the screen only through weak references, so after the screen is gone
 * they do nothing.
 */
#include "MyClass/KpStudentAddClass.h"

#include "MyClass/KpZSearchClassCell.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "network/KpNetwork.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "network/KpReply.h"

void KpStudentAddClass::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto self = this->self();
  // The back button pops this screen off the navigation stack through `doBack`.
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  setTitle("加入班级");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpStudentAddClass::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);

  // Interaction is switched on so that the field and buttons placed inside this image view receive
  // touches.
  auto panel = UIImageView::create(CGRectMake(10, 80, s.width - 20, 120));
  panel->setImage(UIImage::imageNamed("m20"));
  panel->setUserInteractionEnabled(true);
  view()->addSubview(panel);
  searchTxt = std::make_shared<UITextField>(CGRectMake(20, 22, 200, 30));
  searchTxt->setPlaceholder("搜索班级名称/教师手机号加入班级");
  searchTxt->setFont(UIFont::systemFontOfSize(12));
  searchTxt->borderStyle = UITextBorderStyle::RoundedRect;
  searchTxt->setBackgroundColor(UIColor::whiteColor());
  panel->addSubview(searchTxt);
  // `right` is the panel's right edge in the view's coordinates, yet the buttons sit inside the
  // panel. With a 375-point screen the panel starts at x 10 and is 355 wide, so `right` is 365 and
  // both buttons start at x 295 in the panel, ending 10 points short of its 355-point width.
  const double right = CGRectGetMaxX(panel->frame());
  auto search = UIButton::buttonWithType(UIButtonType::Custom);
  search->setFrame(CGRectMake(right - 70, 22, 50, 28));
  search->setImage(UIImage::imageNamed("searchClass"), UIControlStateNormal);
  search->accessibilityLabel = "searchClass";
  search->addTarget(self, &KpStudentAddClass::searchClass, UIControlEventTouchUpInside);
  panel->addSubview(search);
  auto scan = UIButton::buttonWithType(UIButtonType::Custom);
  scan->setFrame(CGRectMake(right - 70, 60, 50, 28));
  scan->setImage(UIImage::imageNamed("searchQRCode"), UIControlStateNormal);
  scan->accessibilityLabel = "searchQRCode";
  scan->addTarget(self, &KpStudentAddClass::scanningClass, UIControlEventTouchUpInside);
  panel->addSubview(scan);
  auto hint = UILabel::create(CGRectMake(20, 70, 170, 30));
  hint->setFont(UIFont::systemFontOfSize(13));
  hint->setTextAlignment(NSTextAlignment::Center);
  hint->setText("扫扫二维码，立即加入班级");
  panel->addSubview(hint);
  // The screen starts with no hits and no table, so the first successful search creates the table.
  clsArry.clear();
  count = 0;
}

void KpStudentAddClass::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The tab bar is hidden on each appearance; this file never shows it again.
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
}

void KpStudentAddClass::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  // A touch outside the field closes the keyboard.
  if (searchTxt) searchTxt->resignFirstResponder();
  UIViewController::touchesBegan(touches, event);
}

void KpStudentAddClass::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Takes the table off the screen but keeps the object. Setting `count` to 0 makes the next
// successful search build and add a fresh table.
void KpStudentAddClass::removeTable() {
  if (tableView) tableView->removeFromSuperview();
  count = 0;
}

// Starts a search for the field's text. The hits are cleared at once, and an empty field ends the
// search with a message and no table.
void KpStudentAddClass::searchClass() {
  clsArry.clear();
  searchTxt->resignFirstResponder();
  // The hits go with the table at once, so that no row shows a hit that is gone.
  if (tableView) tableView->reloadData();
  // The text is used unchanged, so a field holding only spaces counts as a search and is sent.
  const std::string key = searchTxt->text();
  if (key.empty()) {
    // A slow reply to an earlier search would bring back hits the field no longer asks for.
    requests_.drop("search");
    ProgressHUD_Toast::showError("输入搜索的班级名称");
    removeTable();
    return;
  }
  // The reply holds the screen only weakly, so a screen that has been closed is not kept alive or
  // updated.
  std::weak_ptr<KpStudentAddClass> weak = self();
  auto ticket = requests_.start("search");
  KpNetwork::GETWithURL("/Student/ClassSearch", Value{{"ClassKey", key}}, ticket.guard([weak](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    // A refused search shows the server's message and removes the table; `clsArry` was already
    // emptied above.
    if (!KpReply::succeeded(reply)) {
      ProgressHUD_Toast::showError(valueFor(reply, "message"));
      self->removeTable();
      return;
    }
    // The reply's hits replace the list whole. Data that is not an array leaves zero hits but
    // still shows an empty table.
    self->clsArry.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      for (const auto& c : data) self->clsArry.push_back(KpZAllClass::initWithDictionary(c));
    }
    // Example: with no table `count` is 0, so the table is built and `count` becomes 1. The next
    // search finds 1 and reuses that table.
    if (self->count == 0) self->creatTableView();
    ++self->count;
    self->tableView->reloadData();
    // The table may rest where the earlier hits were scrolled to, past the end of these.
    self->tableView->setContentOffset(self->tableView->minimumContentOffset());
  }));
}

// Places the table below the search panel, from y 240 to the bottom of the screen. This screen
// serves as both its data source and its delegate.
void KpStudentAddClass::creatTableView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  tableView = std::make_shared<UITableView>(CGRectMake(10, 240, s.width - 20, s.height - 240), UITableViewStyle::Plain);
  view()->addSubview(tableView);
  auto self = this->self();
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->setBackgroundView(nullptr);
}

void KpStudentAddClass::scanningClass() {
  // The scanner reports back through `sendResult`, which only fills the field; the pupil still has
  // to press search.
  auto scanner = QrCodeScanViewController::init();
  scanner->delegate = std::static_pointer_cast<QrCodeScanViewControllerDelegate>(self());
  presentViewController(scanner, true);
}

void KpStudentAddClass::sendResult(const std::string& result) { searchTxt->setText(result); }

long KpStudentAddClass::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(clsArry.size());
}

double KpStudentAddClass::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  // Every hit row has the same fixed height of 172 points.
  return 172;
}

std::shared_ptr<UITableViewCell> KpStudentAddClass::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                                     const NSIndexPath& ip) {
  // Uses a reused cell if there is one, otherwise a cell loaded from the nib. If neither gives a
  // `KpZSearchClassCell`, a plain empty cell is returned.
  auto cell = std::dynamic_pointer_cast<KpZSearchClassCell>(tv->dequeueReusableCellWithIdentifier("KpZSearchClassCell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZSearchClassCell", std::static_pointer_cast<void>(self()));
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZSearchClassCell>(views.back());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "KpZSearchClassCell");
  cell->setBackgroundColor(UIColor::clearColor());
  const auto i = static_cast<std::size_t>(ip.row());
  // A row past the current hits gets the cell without filling it.
  if (i >= clsArry.size()) return cell;
  cell->setClassName(stringValue(clsArry[i].className));
  cell->classNoLbl->setText(stringValue(clsArry[i].classNo));
  cell->classTeacherLbl->setText(stringValue(clsArry[i].teacherName));
  const std::string classId = stringValue(clsArry[i].classId);
  // A reused cell shows its button off while this class's join is on its way, whatever the cell
  // showed before.
  cell->joinBtn->setEnabled(!requests_.onItsWay(joinPurpose(classId)));
  std::weak_ptr<KpStudentAddClass> weak = self();
  std::weak_ptr<UIButton> button = cell->joinBtn;
  // The block captures the class id, not the row, so a tap joins the class the cell showed even if
  // the hits change.
  cell->block = [weak, classId, button](int) {
    if (auto self = weak.lock()) self->join(classId, button.lock());
  };
  return cell;
}

void KpStudentAddClass::join(const std::string& classId, const std::shared_ptr<UIButton>& button) {
  // A second tap on the same class while its join is on its way is ignored; joins to different
  // classes can run side by side.
  if (requests_.onItsWay(joinPurpose(classId))) return;
  auto ticket = requests_.start(joinPurpose(classId));
  // The button goes off before the request, and only `notJoined` turns it back on.
  if (button) button->setEnabled(false);
  std::weak_ptr<KpStudentAddClass> weak = self();
  std::weak_ptr<UIButton> weakButton = button;
  KpNetwork::POSTWithURL(
      "/Student/StudentJoinClass", Value{{"ClassId", classId}},
      ticket.guard([weak, classId, weakButton](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        const std::string message = stringValue(valueFor(reply, "message"));
        // Success removes the class from the hits; a refusal shows the server's message and turns
        // the button back on.
        if (KpReply::succeeded(reply)) return self->joined(classId, message);
        self->notJoined(weakButton.lock(), message);
      }),
      ticket.guard([weak, weakButton](const Value&, const std::string&) {
        if (auto self = weak.lock()) self->notJoined(weakButton.lock(), "加入班级请求失败");
      }));
}

void KpStudentAddClass::notJoined(const std::shared_ptr<UIButton>& button, const std::string& message) {
  ProgressHUD_Toast::showError(message);
  if (button) button->setEnabled(true);
}

void KpStudentAddClass::joined(const std::string& classId, const std::string& message) {
  ProgressHUD_Toast::showSuccess(message);
  // The hit is found by its id: a new search may have replaced the hits meanwhile.
  for (auto it = clsArry.begin(); it != clsArry.end(); ++it) {
    if (stringValue(it->classId) == classId) {
      clsArry.erase(it);
      break;
    }
  }
  // The table is reloaded only if one exists; a removed table gets the change on its next search
  // instead.
  if (tableView) tableView->reloadData();
}
