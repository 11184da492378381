/*
 * Shows one week's teaching tasks and opens the screen each one leads to. viewDidLoad builds the
 * header panel with its label, slider, table and drop-down once. Each viewWillAppear fetches the
 * list under the "list" purpose of `requests_`; the reply fills `task` and `taskData`, which the
 * table methods, row taps and menu actions then read. The `videosWanted_` flag joins a video tap
 * made before any unit is known to the reply that brings one, and viewWillDisappear clears it
 * together with any read still pending.
 */
#include "study/Kp_TwoController.h"

#include "Lib/audio/KpScreenSound.h"
#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UILabel_stringFrame.h"
#include "foundation/Log.h"
#include "media/AVAudioPlayer.h"
#include "network/KpNetwork.h"
#include "support/KpScreenOpener.h"
#include "study/KpTaskListCell.h"
#include "circleloading/CircleLoadingView.h"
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
#include "uikit/UISlider.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"

void Kp_TwoController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The cell nib is registered before the table built in listView can dequeue a "cell".
  KpTaskListCell::registerNib();
  auto self = this->self();
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &Kp_TwoController::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);

  auto v = view();
  auto background = UIImageView::create(v->frame());
  background->setImage(UIImage::imageNamed("back_02"));
  background->setUserInteractionEnabled(true);
  // Taps on the background go to btnclick, which does nothing.
  background->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &Kp_TwoController::btnclick));
  v->addSubview(background);
  if (auto nav = navigationController()) nav->navigationBar()->titleTextAttributes.foregroundColor = UIColor::whiteColor();
  navigationItem()->title = "任务列表";
  // The panel is added after the background so it lies on top of it.
  v->addSubview(listView());
}

// Builds the panel from the screen size. On a 375 by 667 screen the container is 355 by 433.5 at
// (10, 110), the body picture is 323.5 high from y 40, and the table is 315 by 233.5 at (20, 120).
std::shared_ptr<UIView> Kp_TwoController::listView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto container = UIView::create(CGRectMake(10, 110, s.width - 20, s.height * 0.5 + 100));
  const double w = container->frame().size.width, h = container->frame().size.height;
  auto body = UIImageView::create(CGRectMake(0, 40, w, h - 110));
  body->setImage(UIImage::imageNamed("006"));
  container->addSubview(body);
  auto title = UIImageView::create(CGRectMake(0, 0, w, 80));
  title->setImage(UIImage::imageNamed("classTitleBg"));
  container->addSubview(title);
  topLabel = UILabel::create(CGRectMake(w * 0.25, 5, w * 0.5, 50));
  topLabel->setTextAlignment(NSTextAlignment::Center);
  topLabel->setNumberOfLines(0);
  topLabel->setFont(UIFont::systemFontOfSize(15));
  container->addSubview(topLabel);

  slider = UISlider::create(CGRectMake(20, 80, w - 40, 20));
  // With no task yet the slider starts at 0; every list reply sets it again.
  slider->setValue(task ? static_cast<float>(floatValue(Value(task->percentage))) : 0.0f);
  slider->setMaximumTrackImage(UIImage::imageNamed("hq"), UIControlStateNormal);
  slider->setThumbImage(UIImage::imageNamed("chongzi"), UIControlStateNormal);
  // The slider only shows progress and cannot be dragged.
  slider->setUserInteractionEnabled(false);
  container->addSubview(slider);

  auto self = this->self();
  tableView = UITableView::create(CGRectMake(20, 120, w - 40, h - 200), UITableViewStyle::Plain);
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->separatorColor = UIColor::clearColor();
  // A row's height lays out its name: asked for as the row comes on screen, not for every row
  // on each reload. Rows not shown yet count at the least height a row has.
  tableView->estimatedRowHeight = 40;
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  container->addSubview(tableView);

  // The drop-down hangs below the menu button at the title area's right end.
  menuView = UIView::create(CGRectMake(w - 120, 50, 110, 80));
  menuView->setHidden(true);
  auto menuBack = UIImageView::create(menuView->bounds());
  menuBack->setImage(UIImage::imageNamed("menuxia"));
  menuView->addSubview(menuBack);
  // Each line answers as a whole, its words and the room around them as well as its icon.
  for (auto [y, action] : {std::pair{0.0, &Kp_TwoController::testClick}, std::pair{40.0, &Kp_TwoController::playClick}}) {
    auto row = UIView::create(CGRectMake(0, y, menuView->width(), 40));
    row->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, action));
    menuView->addSubview(row);
  }
  // The icons and labels lie over the tap rows and trigger the same two actions.
  auto test = UIButton::buttonWithType(UIButtonType::Custom);
  test->setFrame(CGRectMake(8, 6, 28, 28));
  test->setImage(UIImage::imageNamed("test"), UIControlStateNormal);
  test->addTarget(self, &Kp_TwoController::testClick, UIControlEventTouchUpInside);
  menuView->addSubview(test);
  auto testLabel = UILabel::create(CGRectMake(42, 6, 64, 28));
  testLabel->setText("习题训练");
  testLabel->setFont(UIFont::systemFontOfSize(12));
  testLabel->setUserInteractionEnabled(true);
  testLabel->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &Kp_TwoController::testClick));
  menuView->addSubview(testLabel);
  auto line = UIView::create(CGRectMake(6, 39, 98, 1));
  line->setBackgroundColor(UIColor::grayColor());
  menuView->addSubview(line);
  auto play = UIButton::buttonWithType(UIButtonType::Custom);
  play->setFrame(CGRectMake(8, 46, 28, 28));
  play->setImage(UIImage::imageNamed("play"), UIControlStateNormal);
  play->addTarget(self, &Kp_TwoController::playClick, UIControlEventTouchUpInside);
  menuView->addSubview(play);
  auto playLabel = UILabel::create(CGRectMake(42, 46, 64, 28));
  playLabel->setText("讲解视频");
  playLabel->setFont(UIFont::systemFontOfSize(12));
  playLabel->setUserInteractionEnabled(true);
  playLabel->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &Kp_TwoController::playClick));
  menuView->addSubview(playLabel);

  auto menu = UIButton::buttonWithType(UIButtonType::Custom);
  menu->setFrame(CGRectMake(w - 45, 12, 30, 30));
  menu->setBackgroundImage(UIImage::imageNamed("menu"), UIControlStateNormal);
  menu->addTarget(self, &Kp_TwoController::menuButtonClick, UIControlEventTouchUpInside);
  container->addSubview(menu);
  // The drop-down is added after the table and the menu button, so when open it covers them.
  container->addSubview(menuView);
  return container;
}

// Each appearance reads the week's list again under the "list" purpose, so the newest read is the
// one that fills the screen.
void Kp_TwoController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
  auto v = view();
  // The spinner and the disabled table keep rows from being tapped while the list is out of date.
  CircleLoadingView::showInView(v, "", true);
  tableView->setUserInteractionEnabled(false);
  // The reply holds only a weak reference: a screen that has been closed is not kept alive, and
  // the reply then does nothing.
  std::weak_ptr<Kp_TwoController> weak = self();
  const Value fields{{"TeachingPlanId", teachingPlanWeekId},
                     {"WeekIndex", weekId},
                     {"ClassTextBookIdOrMyTextBookId", ClassTextBookIdOrMyTextBookId}};
  auto ticket = requests_.start("list");
  KpNetwork::GETWithURL(
      "/TextBook/TeachingTaskList", fields,
      ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A refused read keeps the current task and rows and drops any video request that was
        // waiting for a unit.
        if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
          self->videosWanted_ = false;
          CircleLoadingView::hideInView(self->view(), true);
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          // The rows of the last list that came stay usable.
          self->tableView->setUserInteractionEnabled(true);
          return;
        }
        // A data that is no object reads as an empty list.
        const Value& data = valueFor(reply, "data");
        self->taskData = data.is_object() ? data : Value::object();
        // `task` is rebuilt from the stored data, so `taskData` and `task` always come from the
        // same reply.
        self->task = KpTask::initWithDictionary(self->taskData);
        self->tableView->reloadData();
        self->tableView->setUserInteractionEnabled(true);
        CircleLoadingView::hideInView(self->view(), true);
        // The three names are joined with spaces, e.g. "Book Unit Week", and shrinking may go down
        // to 9 points.
        self->topLabel->setText(stringValue(self->task->textBookName) + " " + stringValue(self->task->textBookUnitName) +
                                " " + stringValue(self->task->weekIndexName));
        self->topLabel->setFont(UIFont::systemFontOfSize(15));
        // Textbook, unit and week all show: the font gives way where three lines do not fit.
        KpFitText::shrink(*self->topLabel, 9);
        self->slider->setValue(static_cast<float>(floatValue(Value(self->task->percentage))));
        // A "讲解视频" tap that came before the unit was known runs now, but only if this reply names
        // a unit; otherwise the request is dropped.
        if (self->videosWanted_) {
          self->videosWanted_ = false;
          if (!stringValue(self->task->textBookUnitId).empty()) self->playClick();
        }
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->videosWanted_ = false;
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError("请求失败");
        self->tableView->setUserInteractionEnabled(true);
      }));
}

void Kp_TwoController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // The next appearance reads the list again; a reply now would land on a screen not shown.
  if (requests_.onItsWay("list")) {
    requests_.drop("list");
    // No reply will arrive to undo what viewWillAppear set, so the pending video request, the
    // spinner and the disabled table are all reset here.
    videosWanted_ = false;
    CircleLoadingView::hideInView(view(), true);
    tableView->setUserInteractionEnabled(true);
  }
}

void Kp_TwoController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Before the first reply there is no task, so the table has no rows.
long Kp_TwoController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return task ? static_cast<long>(task->taskInfosArray.size()) : 0;
}

std::shared_ptr<UITableViewCell> Kp_TwoController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<KpTaskListCell>(table->dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    // If nothing can be dequeued, a fresh cell comes from the registered nib, with this controller
    // as owner.
    auto views = UINib::loadNibNamed("KpTaskListCell", self());
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpTaskListCell>(views.front());
  }
  // If the nib yields no KpTaskListCell, a plain empty cell is returned so the table still gets a
  // row.
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
  cell->setBackgroundColor(UIColor::clearColor());
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  const long row = indexPath.row();
  // A row past the current list keeps its cleared look; this can happen while the table is still
  // showing an older, longer list.
  if (!task || row >= static_cast<long>(task->taskInfosArray.size())) return cell;
  const KpTaskInfo& info = task->taskInfosArray[row];
  if (auto label = cell->taskInfoLabel.lock()) {
    label->setText(info.name.value_or(""));
    // The name's label is as tall as its row, so a long name shows whole.
    label->setHeight(table->rectForRowAtIndexPath(indexPath).size.height);
  }
  if (auto num = cell->numLable.lock()) {
    num->setText(std::to_string(row + 1) + ".");
    num->setFont(UIFont::systemFontOfSize(15));
  }
  // A reused cell first forgets the stars of its earlier row.
  auto content = cell->contentView();
  for (int k = 0; k < KpTaskListCell::kStars; ++k) {
    if (auto star = std::dynamic_pointer_cast<UIImageView>(content->viewWithTag(KpTaskListCell::kFirstStarTag + k))) {
      star->setAlpha(0);
      star->setHighlighted(false);
    }
  }
  // The row shows `level` stars, and the last `completelevel` of them are highlighted. For
  // example, level 3 with completelevel 1 shows stars 0 to 2 and highlights star 2 only. A star
  // whose tag has no view is skipped.
  for (int k = 0; k < info.level; ++k) {
    auto star = std::dynamic_pointer_cast<UIImageView>(content->viewWithTag(KpTaskListCell::kFirstStarTag + k));
    if (!star) continue;
    star->setAlpha(1.0);
    if (k >= info.level - info.completelevel) star->setHighlighted(true);
  }
  return cell;
}

// Measures the name in a 12-point, word-wrapped label whose width is the table's width less 130. A
// name that wraps to 34 points gives a row of 54; anything shorter stays at the 40 minimum.
double Kp_TwoController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                           const NSIndexPath& indexPath) {
  const long row = indexPath.row();
  if (!task || row >= static_cast<long>(task->taskInfosArray.size())) return 40;
  UILabel measure(CGRectZero);
  measure.setFont(UIFont::systemFontOfSize(12));
  measure.setNumberOfLines(0);
  measure.setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  measure.setText(task->taskInfosArray[row].name.value_or(""));
  const CGSize size = UILabel_stringFrame::boundingRectWithSize(measure, CGSizeMake(table->frame().size.width - 130, 1000));
  return std::max(40.0, size.height + 20);
}

void Kp_TwoController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath) {
  const long row = indexPath.row();
  if (!task || row >= static_cast<long>(task->taskInfosArray.size())) return;
  const KpTaskInfo& info = task->taskInfosArray[row];
  const std::string owner = stringValue(task->ClassTextBookIdOrMyTextBookId);
  const std::string taskId = info.teachingTaskId.value_or("");
  // A task of type other than 1 opens the task-item player, which receives the whole stored reply
  // data.
  if (info.type != 1) {
    KpScreenOpener::pushSlot(*this, "KpTaskItemController",
                             Value{{"task", taskData},
                                   {"where", "renwuliebiao"},
                                   {"teachingTaskId", taskId},
                                   {"bType", "1"},
                                   {"ClassTextBookIdOrMyTextBookId", owner},
                                   {"iSSuiYiXue", false}});
    return;
  }
  // A type 1 task first records a footprint. The screen does not wait for this call, and its reply
  // is only logged.
  KpNetwork::GETWithURL("/TeachingTask/TeachingTaskItemFootPrint",
                        Value{{"TeachingTaskId", taskId}, {"Type", "1"}, {"ClassTextBookIdOrMyTextBookId", owner}},
                        requests_.start("foot-print").guard([](const Value& reply) { NSLog("foot-print: " + reply.dump()); }));
  // The exercise screen then opens straight away with type "17".
  KpScreenOpener::pushSlot(*this, "KpZTrainingViewController",
                           Value{{"type", "17"},
                                 {"teachingTaskId", taskId},
                                 {"ClassTextBookIdOrMyTextBookId", owner},
                                 {"where", "xitixunlian"}});
}

// The same button both opens and closes the drop-down.
void Kp_TwoController::menuButtonClick() { menuView->setHidden(!menuView->isHidden()); }

// The weekly test opens with type "9", the week index and the teaching plan id.
void Kp_TwoController::testClick() {
  KpScreenOpener::pushSlot(*this, "KpZTrainingViewController",
                           Value{{"type", "9"}, {"weekIndex", weekId}, {"where", "xitixunlian"}, {"teachingPlanId", teachingPlanId}});
}

void Kp_TwoController::playClick() {
  const std::string unit = task ? stringValue(task->textBookUnitId) : std::string();
  // The videos are listed by unit, which only the week's tasks name: without it the list would
  // ask for no unit at all.
  if (unit.empty()) {
    // The list reply calls playClick again once a unit is known.
    videosWanted_ = true;
    return;
  }
  videosWanted_ = false;
  KpScreenOpener::pushSlot(*this, "KpZVideoViewController", Value{{"textBookUnitId", unit}});
}

void Kp_TwoController::creatTitleView() {
  const double w = UIScreen::mainScreen().bounds().size.width;
  auto bar = UIImageView::create(CGRectMake(0, 0, w, 64));
  bar->setImage(UIImage::imageNamed("nav"));
  auto title = UILabel::create(CGRectMake(0, 20, w, 30));
  title->setText("任务列表");
  title->setTextColor(UIColor::whiteColor());
  title->setTextAlignment(NSTextAlignment::Center);
  bar->addSubview(title);
  view()->addSubview(bar);
}

// A null image stays null; any other image is resized to `size`.
std::shared_ptr<UIImage> Kp_TwoController::scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
  return image ? image->resizedTo(size) : nullptr;
}
