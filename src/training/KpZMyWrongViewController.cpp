/*
 * Builds the wrong-question screen for one knowledge point. The nib builder adds a "错题题号" label
 * inside the follow-up frame and wires back. viewDidLoad posts for the questions of
 * StudentExaminationId and KnowledgePointCategoryID under a loading toast, and the handler stores
 * the list and calls GetBtn. GetBtn rebuilds a scroll view of numbered buttons inside KuangIV,
 * five to a row. Each button's tag maps it back to its dataSource index, and CuoTi uses that index
 * to push the wrong-question browser at that question.
 */
#include "training/KpZMyWrongViewController.h"

#include "support/KpScreenSlots.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "network/KpNetwork.h"
#include "training/FollowUpNib.h"
#include "training/LoadingReply.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"

void KpZMyWrongViewController::registerNib() {
  if (UINib::hasNib("KpZMyWrongViewController")) return;
  UINib::registerNib("KpZMyWrongViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<KpZMyWrongViewController>(owner);
    std::shared_ptr<UIButton> back;
    std::shared_ptr<UIImageView> kuang;
    std::shared_ptr<UILabel> heading;
    auto root = followUpNib("错题", back, kuang, heading);
    // The label sits 15 points in and 5 down from the frame; GetBtn starts its grid 30 points
    // below the frame top, under this label.
    auto num = UILabel::create(CGRectMake(kuang->x() + 15, kuang->y() + 5, 200, 24));
    num->setText("错题题号");
    num->setFont(UIFont::systemFontOfSize(15));
    root->addSubview(num);
    if (vc) {
      vc->KuangIV = kuang;
      vc->NumLB = num;
      back->addTarget(vc, &KpZMyWrongViewController::back, UIControlEventTouchUpInside);
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<KpZMyWrongViewController> KpZMyWrongViewController::initWithNibName(const std::string&) {
  registerNib();
  return std::make_shared<KpZMyWrongViewController>();
}

void KpZMyWrongViewController::loadView() {
  auto views = UINib::loadNibNamed("KpZMyWrongViewController", std::static_pointer_cast<void>(self()));
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void KpZMyWrongViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  postUnderLoadingToast<KpZMyWrongViewController>(
      self(), requests_.start("questions"), "/Examination/ShowStudentExaminationKnowlegePointCategoryQuestions",
      Value{{"studentExaminationId", StudentExaminationId}, {"KnowledgePointCategoryID", KnowledgePointCategoryID}},
      [](KpZMyWrongViewController& s, const Value& data) {
        // The list is replaced, not appended to, before the buttons are rebuilt.
        s.dataSource = WrongNum::initWithDictionary(data).studentExaminationQuestionList;
        s.GetBtn();
      });
}

void KpZMyWrongViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  KpScreenSound::play("ui_click_in");
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void KpZMyWrongViewController::GetBtn() {
  // Removing the old grid first lets GetBtn run again without stacking grids.
  if (grid) grid->removeFromSuperview();
  // The grid clears the label by 30 points and is 35 points shorter than the frame.
  grid = UIScrollView::create(CGRectMake(KuangIV->x(), KuangIV->y() + 30, KuangIV->width(), KuangIV->height() - 35));
  view()->addSubview(grid);
  const double V = grid->width();
  // Five columns share the width with six 20-point gaps (left, four between, right), so 120 points
  // go to gaps; a 335-wide grid gives buttons 43 wide.
  const double w = (V - 120) / 5;
  auto self = this->self();
  for (std::size_t i = 0; i < dataSource.size(); ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // Item i goes to column i % 5 and row i / 5, with rows 45 points apart; item 7 sits in column
    // 2 of row 1, at x = 20 + 2(w + 20) and y = 75.
    button->setFrame(CGRectMake(20 + static_cast<double>(i % 5) * (w + 20), 30 + 45 * static_cast<double>(i / 5), w, 30));
    // Tag 100 + i is the index that CuoTi recovers by subtracting 100.
    button->setTag(100 + static_cast<int>(i));
    button->setTitle(dataSource[i].noText(), UIControlStateNormal);
    button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("videoButton2"), UIControlStateNormal);
    button->addTarget(self, &KpZMyWrongViewController::CuoTi, UIControlEventTouchUpInside);
    grid->addSubview(button);
  }
  // The last button carries tag 99 + size, which is 100 + (size − 1); the content height is its
  // bottom plus 10, or just 10 when the list is empty.
  auto last = dataSource.empty() ? nullptr : grid->viewWithTag(99 + static_cast<int>(dataSource.size()));
  grid->setContentSize(CGSizeMake(V, (last ? CGRectGetMaxY(last->frame()) : 0) + 10));
}

void KpZMyWrongViewController::CuoTi(const std::shared_ptr<UIControl>& sender) {
  // A tag that maps outside the current list is ignored.
  const int i = sender->tag() - 100;
  if (i < 0 || i >= static_cast<int>(dataSource.size())) return;
  // The browser opens with type "4", at the tapped question, within this test and knowledge point.
  auto screen = KpScreenSlots::make(
      "MyErrorListViewController",
      Value{{"type", "4"},
            {"StudentExaminationId", StudentExaminationId},
            {"studentExaminationQuestionId", dataSource[static_cast<std::size_t>(i)].StudentExaminationQuestionId},
            {"knowledgepointid", KnowledgePointCategoryID}});
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

void KpZMyWrongViewController::back(const std::shared_ptr<UIControl>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
