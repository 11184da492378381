/*
 * Lets a teacher set a class's textbook, learning mode and starting week. Picking a textbook on
 * the pushed selection screen calls back into sendJiaoCaiName, which sets mode "1" and fetches the
 * weekly plan; picking a mode fetches it again. planArrived fills the parallel arrays _bookArry
 * (weeks) and _listkArry (each week's tasks), and the table inside imgView2 shows one row per
 * week, where a row tap or the cell's button stores the chosen week in weekId and weekIndexName.
 * The OK button checks all three choices, asks for confirmation and posts the save, with named
 * tickets in requests_ ("plan", "save", "leave") deciding which replies still act.
 */
#include "MyClass/KpStartWeek.h"

#include <cmath>

#include "MyClass/KpModleCell.h"
#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/TextLayout.h"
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
#include "network/KpReply.h"

namespace {

std::shared_ptr<UIColor> brown() { return UIColor::colorWithRed(0.55, 0.33, 0.15, 1); }

// The label's text doubles as state: clickModle and clickOkChoose compare it with its placeholder
// to tell whether a choice was made.
std::shared_ptr<UILabel> buttonLabel(CGRect frame, const std::string& text) {
  auto l = UILabel::create(frame);
  l->setText(text);
  l->setTextColor(brown());
  l->setFont(UIFont::systemFontOfSize(13));
  l->setTextAlignment(NSTextAlignment::Center);
  return l;
}

}  // namespace

// Numbers every task from 1 and prefixes each name with the unit part of the first task, e.g. two
// tasks "A" and "B" with part "P" give "1.  PA\n2.  PB"; a non-array or empty list gives "".
std::string KpStartWeek::taskLines(const Value& tasks) {
  std::string out;
  if (!tasks.is_array()) return out;
  const std::string part = tasks.empty() ? std::string() : stringValue(valueFor(tasks[0], "TextBookUnitPart"));
  int n = 0;
  for (const auto& t : tasks) {
    if (n) out += "\n";
    out += std::to_string(++n) + ".  " + part + stringValue(valueFor(t, "TaskName"));
  }
  return out;
}

// Rounded up so the row height and the content label's height, which both use this, come out
// equal.
double KpStartWeek::contentHeight(const std::string& lines) {
  return std::ceil(
      TextLayout::measure(lines, UIFont::systemFontOfSize(14), KpModleCell::kContentWidth, 0, NSLineBreakMode::ByWordWrapping).height);
}

CGRect KpStartWeek::pictureFrame() const {
  const double h = UIScreen::mainScreen().bounds().size.height;
  // Full 500-point height from 736-point-tall screens upward, scaled below that: a 568-tall screen
  // gives 500 * 568 / 736, about 386.
  return CGRectMake(10, 160, 300, h < 736 ? 500 * h / 736 : 500);
}

void KpStartWeek::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  auto v = view();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  _btnArray.clear();
  _bookArry.clear();
  _listkArry.clear();
  setTitle("设置起始周");
  okItem = UIBarButtonItem::initWithTitle("确定", UIBarButtonItemStyle::Plain,
                                          UIBarButtonItem::Action(self, &KpStartWeek::clickOkChoose));
  okItem->tintColor = UIColor::whiteColor();
  navigationItem()->rightBarButtonItem = okItem;
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpStartWeek::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);

  auto bookBtn = UIButton::buttonWithType(UIButtonType::Custom);
  bookBtn->setFrame(CGRectMake(10, 80, 140, 40));
  bookBtn->setBackgroundImage(UIImage::imageNamed("m12.png"), UIControlStateNormal);
  bookBtn->addTarget(self, &KpStartWeek::clickJiaoCai, UIControlEventTouchUpInside);
  lbl1 = buttonLabel(CGRectMake(40, 0, 100, 40), "选择教材");
  bookBtn->addSubview(lbl1);
  v->addSubview(bookBtn);
  modleBtn = UIButton::buttonWithType(UIButtonType::Custom);
  modleBtn->setFrame(CGRectMake(170, 80, 140, 40));
  modleBtn->setBackgroundImage(UIImage::imageNamed("m11.png"), UIControlStateNormal);
  modleBtn->addTarget(self, &KpStartWeek::clickModle, UIControlEventTouchUpInside);
  lbl2 = buttonLabel(CGRectMake(40, 0, 80, 40), "选择模式");
  modleBtn->addSubview(lbl2);
  modleBtn->setHidden(true);
  v->addSubview(modleBtn);

  imgView2 = UIImageView::create(pictureFrame());
  imgView2->setImage(UIImage::imageNamed("006"));
  imgView2->setUserInteractionEnabled(true);
  // Centres horizontally while keeping the y from pictureFrame.
  imgView2->setCenter(CGPointMake(v->bounds().size.width / 2, imgView2->center().y));
  imgView2->setHidden(true);
  v->addSubview(imgView2);
  // This frame's height is replaced in viewWillAppear, once the picture's final height is known.
  tableView = std::make_shared<UITableView>(CGRectMake(10, 10, 280, 100), UITableViewStyle::Plain);
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->setBackgroundView(nullptr);
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  imgView2->addSubview(tableView);
  // Aligns the two buttons with the picture's left and right edges.
  bookBtn->setX(imgView2->x());
  modleBtn->setX(CGRectGetMaxX(imgView2->frame()) - modleBtn->width());
}

void KpStartWeek::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto v = view();
  // The frame is recomputed on every appearance, so the shrink below starts from the full height
  // again.
  imgView2->setFrame(pictureFrame());
  // A picture reaching the view's bottom is cut to end 10 points above it.
  if (CGRectGetMaxY(imgView2->frame()) >= v->height()) {
    imgView2->setHeight(CGRectGetMaxY(v->frame()) - imgView2->y() - 10);
  }
  tableView->setFrame(CGRectMake(10, 10, 280, imgView2->height() - 20));
  // Recentred because setFrame put x back at 10.
  imgView2->setCenter(CGPointMake(v->bounds().size.width / 2, imgView2->center().y));
}

void KpStartWeek::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // A save ending after the screen was left no longer takes the teacher anywhere.
  requests_.drop("leave");
}

void KpStartWeek::clickJiaoCai() {
  auto books = KpMaterialsSelection::create();
  books->delegate = std::static_pointer_cast<KpMaterialsSelectionDelegate>(self());
  books->flag = true;
  if (auto nav = navigationController()) nav->pushViewController(books, true);
}

void KpStartWeek::sendJiaoCaiName(const std::string& name, const std::string& id) {
  // A long textbook name takes a second line, then a smaller font, rather than losing its end.
  lbl1->setFont(UIFont::systemFontOfSize(13));
  lbl1->setNumberOfLines(2);
  lbl1->setText(name);
  KpFitText::shrink(*lbl1, 8);
  // A new textbook always starts in mode "1" and fetches its plan at once.
  bookId = id;
  sendModleIndex("1");
}

void KpStartWeek::sendModleIndex(const std::string& mode) {
  countModle = mode;
  // Mode "3" and "1" have their own names; any other code shows the third name.
  lbl2->setText(mode == "3" ? "火箭模式" : mode == "1" ? "正常模式" : "慢跑模式");
  std::weak_ptr<KpStartWeek> weak = self();
  // Only the plan of the latest textbook and mode is shown.
  KpNetwork::GETWithURL("/Teacher/WeekTeachingPlanList", Value{{"LearningMode", mode}, {"TextBookId", bookId}},
                        requests_.start("plan").guard([weak](const Value& reply) {
                          if (auto self = weak.lock()) self->planArrived(reply);
                        }));
}

void KpStartWeek::planArrived(const Value& reply) {
  // Every reply empties the arrays first, so a failed request leaves an empty table rather than
  // the previous textbook's weeks; _btnArray is refilled as cells are built.
  _bookArry.clear();
  _listkArry.clear();
  _btnArray.clear();
  if (KpReply::succeeded(reply) && valueFor(reply, "data").is_array()) {
    for (const auto& week : valueFor(reply, "data")) {
      _bookArry.push_back(week);
      _listkArry.push_back(valueFor(week, "TeachingTaskList"));
    }
    imgView2->setHidden(false);
  } else {
    ProgressHUD_Toast::showError("该教材模式下未设置教学规划信息");
    imgView2->setHidden(true);
  }
  // The chosen week stays only when the new plan has it (under the new plan's name).
  bool kept = false;
  for (const auto& week : _bookArry) {
    // Weeks are matched by WeekIndex compared as integers.
    if (!weekId.is_null() && intValue(valueFor(week, "WeekIndex")) == intValue(weekId)) {
      weekIndexName = stringValue(valueFor(week, "WeekIndexName"));
      kept = true;
    }
  }
  if (!kept) {
    weekId = nullptr;
    weekIndexName.clear();
  }
  tableView->reloadData();
}

void KpStartWeek::clickModle() {
  // The placeholder text still showing means no textbook has been chosen.
  if (lbl1->text() == "选择教材") {
    ProgressHUD_Toast::showError("请先选择教材");
    return;
  }
  auto modes = std::make_shared<KpZSelectionModelController>();
  modes->delegate = std::static_pointer_cast<KpZSelectionModelControllerDelegate>(self());
  modes->flag = true;
  presentViewController(modes, true);
}

long KpStartWeek::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(_bookArry.size());
}

double KpStartWeek::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) {
  const auto i = static_cast<std::size_t>(ip.row());
  std::string names;
  if (i < _listkArry.size() && _listkArry[i].is_array()) {
    for (const auto& t : _listkArry[i]) names += stringValue(valueFor(t, "TaskName"));
  }
  // Measures the task names run together, without numbers, at width 98 with character wrapping.
  const CGSize size = TextLayout::measure(names, UIFont::systemFontOfSize(14), 98, 0, NSLineBreakMode::ByCharWrapping);
  // The numbered lines are laid out narrower than the names are measured; the row takes them
  // whole, so that they never run into the next week.
  const double lines = i < _listkArry.size() ? contentHeight(taskLines(_listkArry[i])) + 8 : 0;
  // The tallest of a 44-point minimum, the measured names and the numbered lines plus 8 points of
  // padding.
  return std::max({44.0, std::ceil(size.height), lines});
}

std::shared_ptr<UITableViewCell> KpStartWeek::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                              const NSIndexPath& ip) {
  // A reused cell keeps the background board set up when it was first loaded.
  auto cell = std::dynamic_pointer_cast<KpModleCell>(tv->dequeueReusableCellWithIdentifier("KpModleCell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpModleCell", std::static_pointer_cast<void>(self()));
    // Takes the last top-level view of the nib; if that is not a KpModleCell, a plain cell is
    // returned so the table still gets a row.
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpModleCell>(views.back());
    if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "KpModleCell");
    cell->setBackgroundColor(UIColor::clearColor());
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    auto board = UIImageView::create(cell->bounds());
    board->setImage(UIImage::imageNamed("board_04"));
    cell->setBackgroundView(board);
  }
  const auto i = static_cast<std::size_t>(ip.row());
  // A row past the data is returned unfilled.
  if (i >= _bookArry.size()) return cell;
  const Value& week = _bookArry[i];
  const Value& tasks = _listkArry[i];
  cell->weekLbl->setText(stringValue(valueFor(week, "WeekIndexName")));
  cell->unitLbl->setText(tasks.is_array() && !tasks.empty() ? stringValue(valueFor(tasks[0], "TextBookUnit")) : "");
  const std::string lines = taskLines(tasks);
  cell->contentLbl->setText(lines);
  cell->contentLbl->setHeight(contentHeight(lines));
  // The selected state is derived from weekId each time, so a reused cell never keeps another
  // week's selection.
  cell->btn->setSelected(!weekId.is_null() && intValue(valueFor(week, "WeekIndex")) == intValue(weekId));
  // Kept so selectWeek can clear every button shown so far.
  _btnArray.push_back(cell->btn);
  std::weak_ptr<KpStartWeek> weak = self();
  // The row index is captured, so the cell's button selects the same week as tapping the row.
  cell->block = [weak, i] {
    if (auto self = weak.lock()) self->selectWeek(i);
  };
  return cell;
}

void KpStartWeek::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) {
  selectWeek(static_cast<std::size_t>(ip.row()));
}

void KpStartWeek::selectWeek(std::size_t row) {
  if (row >= _bookArry.size()) return;
  for (const auto& b : _btnArray) {
    if (auto button = b.lock()) button->setSelected(false);
  }
  // Only a cell on screen is found here; others get their state from weekId when they are built.
  if (auto cell = std::dynamic_pointer_cast<KpModleCell>(tableView->cellForRowAtIndexPath(NSIndexPath(0, static_cast<long>(row))))) {
    cell->btn->setSelected(true);
  }
  // weekId keeps the plan's own value, which the save later sends as a string.
  weekId = valueFor(_bookArry[row], "WeekIndex");
  weekIndexName = stringValue(valueFor(_bookArry[row], "WeekIndexName"));
}

void KpStartWeek::clickOkChoose() {
  // Checked in the order textbook, mode, week, so only the first missing choice is reported.
  if (lbl1->text() == "选择教材") {
    ProgressHUD_Toast::showError("请选择教材");
    return;
  }
  if (lbl2->text() == "选择模式") {
    ProgressHUD_Toast::showError("请选择模式");
    return;
  }
  if (intValue(weekId) == 0) {
    ProgressHUD_Toast::showError("请选择起始周");
    return;
  }
  UIAlertView::initWithTitle("提示", "确认以" + weekIndexName + "为本班的起始周吗？",
                             std::static_pointer_cast<UIAlertViewDelegate>(self()), "取消", {"确定"})
      ->show();
}

void KpStartWeek::alertView_clickedButtonAtIndex(UIAlertView&, long buttonIndex) {
  // Only the second button continues, and a confirm while a save is still under way is ignored.
  if (buttonIndex != 1 || requests_.onItsWay("save")) return;
  auto ticket = requests_.start("save");
  // The "leave" ticket is dropped in viewWillDisappear, which stops the pop below once the teacher
  // has left.
  auto leave = requests_.start("leave");
  ProgressHUD::showHUDAddedTo(view(), true);
  okItem->enabled = false;
  std::weak_ptr<KpStartWeek> weak = self();
  // Run on success and failure alike: hides the spinner, re-enables OK and returns the page, or
  // null when it is gone.
  auto settle = [weak] {
    auto self = weak.lock();
    if (self) {
      ProgressHUD::hideAllHUDsForView(self->view(), true);
      self->okItem->enabled = true;
    }
    return self;
  };
  KpNetwork::POSTWithURL(
      "/Teacher/SaveClassTextBookStartWeek",
      Value{{"TextBookId", bookId}, {"ClassId", clssId}, {"LearningMode", countModle}, {"WeekIndex", stringValue(weekId)}},
      ticket.guard([settle, leave](const Value& reply) {
        auto self = settle();
        // A page already destroyed takes no action on the reply.
        if (!self) return;
        if (KpReply::succeeded(reply)) {
          auto nav = self->navigationController();
          // On success the whole navigation stack goes back to its root, not just one screen.
          if (nav && leave.live()) nav->popToRootViewControllerAnimated(true);
          return;
        }
        const std::string message = stringValue(valueFor(reply, "message"));
        // The server's message is shown when it has one, otherwise a generic failure text.
        ProgressHUD_Toast::showError(message.empty() ? "设置失败" : message);
      }),
      ticket.guard([settle](const Value&, const std::string&) {
        // Network failure shows its toast only while the page still exists.
        if (settle()) ProgressHUD_Toast::showError("网络连接失败，请稍后重试");
      }));
}

void KpStartWeek::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
