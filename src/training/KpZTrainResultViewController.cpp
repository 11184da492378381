/*
 * Builds the training result screen. registerNib makes the view tree in code: a backdrop, a back
 * button and title, a top card with score, name and time labels, and two panels of the same shape,
 * the weak-point table and the question-number grid, each with a retry button. Tags 1 to 4 mark
 * the parts that applyLayout later finds with viewWithTag. viewDidLoad wires the table and
 * buttons, shrinks the layout values on short screens, places the views, shows one panel according
 * to directExercise and fetches the result. The reply fills the labels, reloads the table and, for
 * "17", builds the grid.
 */
#include "training/KpZTrainResultViewController.h"

#include <cmath>
#include <cstdio>

#include "support/KpScreenSlots.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "buttons/KpZ_Button.h"
#include "training/KpZImproveCell.h"
#include "training/LoadingReply.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::label;

// Retry buttons are made with a zero frame; applyLayout places them through tag 3.
std::shared_ptr<UIButton> retryButton(CGRect frame) {
  auto b = UIButton::buttonWithType(UIButtonType::Custom);
  b->setFrame(frame);
  b->setTitle("再练一次", UIControlStateNormal);
  b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  b->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateNormal);
  return b;
}

// The target is stack[index], clamped to the screen second from the top; with five screens and
// index 2, last is 3 and stack[2] is shown.
void popToIndex(const std::shared_ptr<UINavigationController>& nav, std::size_t index) {
  // Clamped to the screen below the top one when the stack is shorter.
  const auto& stack = nav->viewControllers();
  // With fewer than two screens there is nothing below the top to pop to.
  if (stack.size() < 2) return;
  std::size_t last = stack.size() - 2;
  // The result lies over the test it scores: back never uncovers that test, submitted as it is,
  // but the screen it was opened from.
  const std::string below = stack[last]->className();
  // With stack [A, B, KpZTrainingViewController, result] and index 2, last drops from 2 to 1, so B
  // is shown rather than the submitted test.
  if ((below == "KpZTrainingViewController" || below == "KpYuPianController") && last > 0) --last;
  nav->popToViewController(stack[std::min(index, last)], true);
}

}  // namespace

void KpZTrainResultViewController::registerNib() {
  KpZImproveCell::registerNib();
  if (UINib::hasNib("KpZTrainResultViewController")) return;
  UINib::registerNib("KpZTrainResultViewController", [](const std::shared_ptr<void>& owner) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const double W = screen.size.width;
    auto vc = std::static_pointer_cast<KpZTrainResultViewController>(owner);
    auto root = UIView::create(screen);
    auto back = UIImageView::withImage(UIImage::imageNamed("back_02"));
    back->setFrame(screen);
    root->addSubview(back);
    auto leftButton = UIButton::buttonWithType(UIButtonType::Custom);
    leftButton->setFrame(CGRectMake(10, 22, 30, 30));
    leftButton->setBackgroundImage(UIImage::imageNamed("14"), UIControlStateNormal);
    // The white arrow lies on the pale page, not on a title bar: a dark disc behind it gives it
    // the contrast the bars give theirs.
    leftButton->setBackgroundColor(UIColor::colorWithRed(0.2, 0.29, 0.37, 0.8));
    leftButton->layer()->setCornerRadius(15);
    leftButton->accessibilityLabel = "返回";
    root->addSubview(leftButton);
    root->addSubview([&] {
      auto title = label(CGRectMake(0, 22, W, 30), "训练结果", 17);
      title->setTextAlignment(NSTextAlignment::Center);
      return title;
    }());
    auto topView = UIView::create();
    auto topFrame = UIImageView::withImage(UIImage::imageNamed("kuang1"));
    // Tag 1 marks a backdrop that applyLayout stretches to its parent's bounds.
    topFrame->setTag(1);
    topView->addSubview(topFrame);
    auto xuesheng = label(CGRectZero, "本次得分", 15);
    auto result = label(CGRectZero, "", 40);
    result->setTextColor(UIColor::redColor());
    result->setTextAlignment(NSTextAlignment::Center);
    auto name = label(CGRectZero, "", 15);
    auto time = label(CGRectZero, "", 13);
    for (auto v : {xuesheng, result, name, time}) topView->addSubview(v);
    root->addSubview(topView);

    auto makePanel = [&](const std::string& heading) {
      auto panel = UIView::create();
      auto kuang = UIImageView::withImage(UIImage::imageNamed("kuang"));
      // Both panels reuse tags 1 to 3 (backdrop, content, retry), so viewWithTag on each panel
      // finds its own part.
      kuang->setTag(1);
      panel->addSubview(kuang);
      panel->addSubview(label(CGRectMake(15, 8, 200, 24), heading, 15));
      return panel;
    };
    auto knowledge = makePanel("薄弱知识点");
    auto table = UITableView::create(CGRectZero, UITableViewStyle::Plain);
    table->setTag(2);
    knowledge->addSubview(table);
    auto tryAgin = retryButton(CGRectZero);
    tryAgin->setTag(3);
    knowledge->addSubview(tryAgin);
    auto errorPanel = makePanel("题号");
    auto errorKuang = UIImageView::withImage(UIImage::imageNamed("kuang1"));
    // Tag 4 sets the grid's inner frame apart from the panel backdrop, which also comes from a
    // frame image.
    errorKuang->setTag(4);
    errorPanel->addSubview(errorKuang);
    auto errorList = UIScrollView::create();
    errorList->setTag(2);
    errorPanel->addSubview(errorList);
    auto tryAgain2 = retryButton(CGRectZero);
    tryAgain2->setTag(3);
    errorPanel->addSubview(tryAgain2);
    root->addSubview(knowledge);
    root->addSubview(errorPanel);
    // With a null owner the tree is still built, but no outlet is set.
    if (vc) {
      vc->leftButton = leftButton;
      vc->topView = topView;
      vc->resultLabel = result;
      vc->studentNameLabel = name;
      vc->timeLabel = time;
      vc->xueshengLabel_ = xuesheng;
      vc->transLabel_ = label(CGRectZero, "", 1);
      vc->knowledgeView = knowledge;
      vc->tableView = table;
      vc->tryAgin = tryAgin;
      vc->error = errorPanel;
      vc->errorKuang = errorKuang;
      vc->errorList = errorList;
      vc->tryAgain2 = tryAgain2;
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

// Places every view from the screen size and the layout values; viewDidLoad calls it once the
// values are final.
void KpZTrainResultViewController::applyLayout() {
  const CGRect screen = UIScreen::mainScreen().bounds();
  const double W = screen.size.width, H = screen.size.height;
  topView->setFrame(CGRectMake(10, 64, W - 20, layout.topViewHeight));
  topView->viewWithTag(1)->setFrame(topView->bounds());
  // Each line is as high as its font's line, so the compressed layout of a small screen still
  // ends the date line above the panel that overlaps the top view by 10 points.
  const auto lineHeight = [](const std::shared_ptr<UILabel>& l) { return std::ceil(l->font()->lineHeight()); };
  xueshengLabel_->setFrame(CGRectMake(15, layout.xuesheng_top, 120, lineHeight(xueshengLabel_)));
  // Each label starts at the previous label's bottom plus its gap, so one changed layout value
  // shifts every label below it.
  resultLabel->setFrame(CGRectMake(0, CGRectGetMaxY(xueshengLabel_->frame()) + layout.trans_top, W - 20, lineHeight(resultLabel)));
  studentNameLabel->setFrame(
      CGRectMake(15, CGRectGetMaxY(resultLabel->frame()) + layout.student_top, W - 50, lineHeight(studentNameLabel)));
  timeLabel->setFrame(CGRectMake(15, CGRectGetMaxY(studentNameLabel->frame()) + layout.time_top, W - 50, lineHeight(timeLabel)));
  // The panel starts secondView_top below the top card and ends 10 points above the screen bottom;
  // on a 667-high screen with the defaults, the card ends at 244 and the panel runs from 259, 398
  // high.
  const double panelTop = CGRectGetMaxY(topView->frame()) + layout.secondView_top;
  const CGRect panel = CGRectMake(10, panelTop, W - 20, H - panelTop - 10);
  for (const auto& p : {knowledgeView, error}) {
    p->setFrame(panel);
    p->viewWithTag(1)->setFrame(p->bounds());
    // The retry button is centred, 50 points above the panel bottom; a 355-wide panel puts it at x
    // = 117.5.
    p->viewWithTag(3)->setFrame(CGRectMake((panel.size.width - 120) / 2, panel.size.height - 50, 120, 40));
  }
  // The content leaves a 36-point strip for the heading and ends 60 points above the panel bottom,
  // clear of the retry button.
  tableView->setFrame(CGRectMake(10, 36, panel.size.width - 20, panel.size.height - 96));
  // As wide as the card that holds them, not wider.
  errorKuang->setFrame(CGRectMake(0, 36, panel.size.width, panel.size.height - 96));
  errorList->setFrame(CGRectMake(0, 36, panel.size.width, panel.size.height - 96));
}

// The nib name is kept so that loadView can load another registered nib; an empty name uses the
// class name.
std::shared_ptr<KpZTrainResultViewController> KpZTrainResultViewController::initWithNibName(const std::string& nibName) {
  registerNib();
  auto vc = std::make_shared<KpZTrainResultViewController>();
  vc->nibName_ = nibName;
  return vc;
}

void KpZTrainResultViewController::loadView() {
  auto views = UINib::loadNibNamed(nibName_.empty() ? "KpZTrainResultViewController" : nibName_,
                                   std::static_pointer_cast<void>(self()));
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void KpZTrainResultViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->registerNib(UINib::nibWithName("KpZImproveCell"), "KpZImproveCell");
  leftButton->addTarget(self, &KpZTrainResultViewController::leftButtonClick, UIControlEventTouchUpInside);
  tryAgin->addTarget(self, &KpZTrainResultViewController::trainAgsin, UIControlEventTouchUpInside);
  tryAgain2->addTarget(self, &KpZTrainResultViewController::trainAgsin, UIControlEventTouchUpInside);
  // Screens under 500 points high get a 130-point card, 5-point gaps and a panel that overlaps the
  // card by 10 points.
  if (UIScreen::mainScreen().bounds().size.height < 500) {
    layout.topViewHeight = 130;
    layout.xuesheng_top = layout.student_top = layout.trans_top = layout.time_top = 5;
    layout.secondView_top = -10;
  }
  applyLayout();
  // Both challenge kinds hide the retry buttons.
  if (where == "tiaozhan" || where == "wobeitiaozhan") {
    tryAgin->setHidden(true);
    tryAgain2->setHidden(true);
  }
  // Exactly one panel shows: the grid for "17", the weak-point table otherwise.
  knowledgeView->setHidden(directExercise == "17");
  error->setHidden(directExercise != "17");
  // The request goes last because its reply writes into the outlets wired above.
  netWork();
}

void KpZTrainResultViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  KpScreenSound::play("ui_click_in");
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void KpZTrainResultViewController::netWork() {
  postUnderLoadingToast<KpZTrainResultViewController>(
      self(), requests_.start("result"), "/Examination/ShowSubmitStudentExamination", Value{{"studentExaminationId", studentExaminationId}},
      [](KpZTrainResultViewController& s, const Value& data) {
        s.result = KpZResult::initWithDictionary(data);
        char score[32];
        // The score is shown with one decimal place, so 87 shows as "87.0".
        std::snprintf(score, sizeof score, "%.1f", s.result->score);
        s.resultLabel->setText(score);
        s.studentNameLabel->setText(s.result->studentName);
        s.timeLabel->setText(s.result->createdDateTime);
        s.tableView->reloadData();
        if (s.directExercise == "17") s.buildGrid();
      });
}

void KpZTrainResultViewController::buildGrid() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  // Five 35-point buttons take 175 points, and the rest of the width less 16 is split into six
  // equal gaps; on a 375-point screen each gap is about 30.7, and buttons step by gap + 35 across
  // and down.
  const double s = (W - 16 - 175) / 6;
  const auto& list = result->studentExaminationQuestionList;
  double lastY = 0;
  auto self = this->self();
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto button = KpZ_Button::buttonWithType(UIButtonType::Custom);
    const double x = s + (s + 35) * static_cast<double>(i % 5), y = s + (s + 35) * static_cast<double>(i / 5);
    button->setFrame(CGRectMake(x, y, 35, 35));
    button->setTitle(list[i].noText(), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("videoButton2"), UIControlStateNormal);
    button->studentExaminationQuestionId = list[i].StudentExaminationQuestionId;
    button->addTarget(self, &KpZTrainResultViewController::CuoTi, UIControlEventTouchUpInside);
    errorList->addSubview(button);
    lastY = y;
  }
  // The content height is the top of the last row plus 60, or 0 for an empty list; the width of 0
  // keeps the grid from scrolling sideways.
  errorList->setContentSize(CGSizeMake(0, list.empty() ? 0 : lastY + 60));
  errorList->scrollEnabled = true;
}

long KpZTrainResultViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // The table shows no rows until the result has arrived.
  return result ? static_cast<long>(result->wrongResultArray.size()) : 0;
}

double KpZTrainResultViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                       const NSIndexPath&) {
  return 55;
}

std::shared_ptr<UITableViewCell> KpZTrainResultViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<KpZImproveCell>(table->dequeueReusableCellWithIdentifier("KpZImproveCell"));
  // A dequeued cell that is not a KpZImproveCell is replaced by a blank cell.
  if (!cell) return std::make_shared<UITableViewCell>();
  const auto row = static_cast<std::size_t>(indexPath.row());
  cell->contentLabel->setText(result->wrongResultArray[row].KnowledgePointCategoryName);
  cell->setBackgroundColor(UIColor::clearColor());
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  // Offsets 100 and 200 keep the two buttons' tags apart; each handler subtracts its own offset to
  // recover the row.
  cell->rightButton->setTag(100 + static_cast<int>(row));
  cell->playButton->setTag(200 + static_cast<int>(row));
  auto self = this->self();
  cell->rightButton->addTarget(self, &KpZTrainResultViewController::rightButtonClick, UIControlEventTouchUpInside);
  cell->playButton->addTarget(self, &KpZTrainResultViewController::playButtonClick, UIControlEventTouchUpInside);
  return cell;
}

void KpZTrainResultViewController::rightButtonClick(const std::shared_ptr<UIControl>& sender) {
  const int row = sender->tag() - 100;
  // Taps are ignored before the result arrives or when the row falls outside the weak-point list.
  if (!result || row < 0 || row >= static_cast<int>(result->wrongResultArray.size())) return;
  auto screen = KpScreenSlots::make(
      "KpZMyWrongViewController",
      Value{{"StudentExaminationId", result->studentExaminationId},
            {"KnowledgePointCategoryID", result->wrongResultArray[static_cast<std::size_t>(row)].knowledgePointCategoryId},
            {"weekIndex", weekIndex},
            {"teachingPlanId", teachingPlanId}});
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

// Opens the video screen for the tapped row's knowledge point.
void KpZTrainResultViewController::playButtonClick(const std::shared_ptr<UIControl>& sender) {
  const int row = sender->tag() - 200;
  if (!result || row < 0 || row >= static_cast<int>(result->wrongResultArray.size())) return;
  auto screen = KpScreenSlots::make(
      "KpZKnowlegeVideoViewController",
      Value{{"KnowledgePointCategoryId", result->wrongResultArray[static_cast<std::size_t>(row)].knowledgePointCategoryId}});
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

void KpZTrainResultViewController::CuoTi(const std::shared_ptr<UIControl>& sender) {
  // Grid buttons carry their question id on the button itself, so no index lookup is needed; the
  // browser opens with type "5" for the whole test.
  auto button = std::dynamic_pointer_cast<KpZ_Button>(sender);
  if (!button) return;
  auto screen = KpScreenSlots::make("MyErrorListViewController",
                                    Value{{"type", "5"},
                                          {"StudentExaminationId", studentExaminationId},
                                          {"studentExaminationQuestionId", button->studentExaminationQuestionId}});
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

void KpZTrainResultViewController::leftButtonClick(const std::shared_ptr<UIControl>&) {
  auto nav = navigationController();
  if (!nav) return;
  // These three origins go back to the screen at index 1 and all others to index 2; both paths
  // show the navigation bar again.
  if (where == "xitixunlian" || top == "yupian" || where == "wobeitiaozhan") {
    popToIndex(nav, 1);
    nav->setNavigationBarHidden(false);
  } else {
    nav->setNavigationBarHidden(false);
    popToIndex(nav, 2);
  }
}

void KpZTrainResultViewController::trainAgsin(const std::shared_ptr<UIControl>&) { exerciseAgain(); }

// Pushes a new training screen as a redo of kind "15" for this test, copying top, where and
// directExercise from this screen.
void KpZTrainResultViewController::exerciseAgain() {
  auto redo = std::make_shared<KpZTrainingViewController>();
  redo->top = top;
  redo->where = where;
  redo->directExercise = directExercise;
  redo->type = "15";
  redo->StudentExaminationId = studentExaminationId;
  if (auto nav = navigationController()) nav->pushViewController(redo, true);
}
