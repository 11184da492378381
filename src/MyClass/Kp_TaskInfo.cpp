/*
 * Shows one class task's title and its list of pupils, from a single request made when the view
 * loads. viewDidLoad builds a title bar (greenTopView holding taskName) laid over a board image
 * that holds the table. loadData then sizes the bar to the measured title and moves the table
 * below it. taskArry keeps the raw pupil dictionaries, one per row, and the cell callback reads
 * their fields by key.
 */
#include "MyClass/Kp_TaskInfo.h"

#include <algorithm>

#include "MyClass/KpTaskInfoCell.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "uikit/TextLayout.h"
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
#include "network/KpReply.h"

void Kp_TaskInfo::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto self = this->self();
  // The table's position is set by hand, so no automatic insets are added on top.
  automaticallyAdjustsScrollViewInsets = false;
  taskArry.clear();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  setTitle("任务查看");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &Kp_TaskInfo::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);

  auto v = view();
  greenTopView = UIImageView::create(CGRectMake(0, 75, s.width, 70));
  greenTopView->setImage(UIImage::imageNamed("classTitleBg"));
  v->addSubview(greenTopView);
  const double boardY = CGRectGetMaxY(greenTopView->frame()) - 30;
  // Example: the bar spans 75 to 145, so the board starts at 115, 30 inside the bar, and ends 64
  // above the screen's bottom.
  imgView = UIImageView::create(CGRectMake(10, boardY, s.width - 20, s.height - 64 - boardY));
  imgView->setImage(UIImage::imageNamed("board_03"));
  // Image views ignore touches by default; enabling them lets the table inside scroll and take
  // taps.
  imgView->setUserInteractionEnabled(true);
  v->addSubview(imgView);
  // The bar is brought forward so it covers the board's top 30 points.
  v->bringSubviewToFront(greenTopView);
  const double w = greenTopView->width();
  taskName = UILabel::create(CGRectMake(w / 4, 15, w - 130, greenTopView->height() / 2));
  taskName->setFont(UIFont::systemFontOfSize(12));
  taskName->adjustsFontSizeToFitWidth = true;
  taskName->minimumScaleFactor = 0.3;
  taskName->setTextColor(UIColor::whiteColor());
  taskName->setNumberOfLines(0);
  taskName->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
  greenTopView->addSubview(taskName);
  tableView = std::make_shared<UITableView>(
      CGRectMake(1, greenTopView->height(), imgView->width() - 4, imgView->height() - 40), UITableViewStyle::Plain);
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->setBackgroundView(nullptr);
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  imgView->addSubview(tableView);
  loadData();
}

void Kp_TaskInfo::loadData() {
  std::weak_ptr<Kp_TaskInfo> weak = self();
  KpNetwork::GETWithURL("/Teacher/ClassTaskInfoList", Value{{"ClassId", clasId}, {"ClassTaskId", taskId}},
                        requests_.start("results").guard([weak](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    if (!KpReply::succeeded(reply)) {
      // A refusal shows the server's message over the board and leaves the title and rows empty.
      ProgressHUD_Toast::showError(valueFor(reply, "message"), self->imgView);
      return;
    }
    const Value& data = valueFor(reply, "data");
    const CGSize s = UIScreen::mainScreen().bounds().size;
    auto top = self->greenTopView;
    auto label = self->taskName;
    label->setText(stringValue(valueFor(data, "Title")));
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextAlignment(NSTextAlignment::Center);
    // Example: a title measured 36 high under a bar ending at 64 puts the title bar at 0,74 with
    // height 106, and the label half the bar's width and centred in it.
    const double width = top->width() / 2;
    const CGSize need = TextLayout::measure(label->text(), label->font(), width, 0, NSLineBreakMode::ByCharWrapping);
    label->setFrame(CGRectMake(label->x(), label->y(), width, need.height));
    double navBottom = 64;
    if (auto nav = self->navigationController()) navBottom = CGRectGetMaxY(nav->navigationBar()->frame());
    top->setFrame(CGRectMake(0, navBottom + 10, s.width, need.height + 70));
    label->setCenterX(top->width() / 2);
    const Value& pupils = valueFor(data, "StudentList");
    // With no pupils the table keeps its first frame and is not reloaded, so it shows no rows.
    if (pupils.is_array() && !pupils.empty()) {
      // Rows are appended; taskArry is emptied only in viewDidLoad, before this request.
      for (const auto& p : pupils) self->taskArry.push_back(p);
      auto board = self->imgView;
      // The rows start below the title area, however many lines the title takes: the area lies
      // over the board.
      const double below = std::max(top->height() / 2, CGRectGetMaxY(top->frame()) - board->y() + 4);
      // Example: a bar from 74 to 180 over a board at 115 gives below = max(53, 180 - 115 + 4) =
      // 69, and the table gets the board's height less 79, never under 0.
      self->tableView->setFrame(CGRectMake(1, below, board->width() - 4, std::max(0.0, board->height() - below - 10)));
      self->tableView->reloadData();
    }
  }));
}

void Kp_TaskInfo::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long Kp_TaskInfo::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(taskArry.size());
}

double Kp_TaskInfo::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) { return 72; }

std::shared_ptr<UITableViewCell> Kp_TaskInfo::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                              const NSIndexPath& ip) {
  // A reused cell comes first, else the nib's last top-level view with this controller as owner; a
  // view of another type gives an empty plain cell.
  auto cell = std::dynamic_pointer_cast<KpTaskInfoCell>(tv->dequeueReusableCellWithIdentifier("KpTaskInfoCell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpTaskInfoCell", std::static_pointer_cast<void>(self()));
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpTaskInfoCell>(views.back());
    if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "KpTaskInfoCell");
  }
  cell->setBackgroundColor(UIColor::clearColor());
  // A new background view is made on every call, replacing the one a reused cell had.
  auto back = UIImageView::create(cell->bounds());
  back->setImage(UIImage::imageNamed("gh13"));
  cell->setBackgroundView(back);
  const auto i = static_cast<std::size_t>(ip.row());
  if (i >= taskArry.size()) return cell;
  const Value& p = taskArry[i];
  const Value& name = valueFor(p, "StudentName");
  const Value& time = valueFor(p, "CreatedDateTime");
  const Value& avatar = valueFor(p, "Avatar");
  // Each field falls back alone, so a pupil without a photo keeps a name and a time.
  cell->nameLbl->setText(stringValue(name));
  cell->timeLbl->setText(stringValue(time));
  if (avatar.is_null()) {
    // A reused cell may still be loading the previous pupil's photo; cancelling keeps it from
    // replacing the placeholder later.
    WebImage::cancelCurrentImageLoad(cell->headImgVirw.get());
    cell->headImgVirw->setImage(UIImage::imageNamed("userIcon"));
  } else {
    WebImage::setImageWithURL(cell->headImgVirw, stringValue(avatar), UIImage::imageNamed("userIcon"));
  }
  const std::string state = stringValue(valueFor(p, "TaskStateName"));
  // stringValue gives "" for null, so a missing state name falls back the same way as an empty
  // one.
  cell->stateLbl->setText(state.empty() ? "未完成" : state);
  return cell;
}
