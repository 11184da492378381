/*
 * Builds the dictation result screen in one pass. initWithResult sets the back button, title and
 * background, shows the score in a round red label with "分" beside it, adds a scroll area below,
 * and only then calls makeresult. makeresult stacks one resultView per question at the running
 * offset lasty, sizes each to its answer text and sets the scroll's content height from the last
 * offset. doBack decides how far to pop from the size of the navigation stack.
 */
#include "study/modules/KpDictateResultController.h"

#include "KpZJudging.h"

#include <cstdio>

#include "foundation/Value.h"
#include "quartz/CALayer.h"
#include "questions/resultView.h"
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
#include "uikit/UIScrollView.h"

std::shared_ptr<KpDictateResultController> KpDictateResultController::initWithResult(
    const KpZResult& r, const std::vector<KpZTestTrainQuestion>& questions) {
  auto vc = create();
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  const double W = screen.width;
  const double H = screen.height;

  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(vc, &KpDictateResultController::doBack, UIControlEventTouchUpInside);
  vc->navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  vc->setTitle("听写");

  auto view = vc->view();
  view->layer()->setContents(UIImage::imageNamed("back_02"));
  view->setBackgroundColor(UIColor::clearColor());

  // A 100×100 label with corner radius 50 is a circle; clipsToBounds is needed so the red
  // background is cut to that circle rather than filling the square.
  auto score = UILabel::create(CGRectMake(20, 120, 100, 100));
  score->setBackgroundColor(UIColor::redColor());
  score->layer()->setCornerRadius(50);
  score->setClipsToBounds(true);
  vc->result = r;
  char text[64];
  // One decimal always: a score of 87 shows "87.0".
  std::snprintf(text, sizeof text, "%.1f", r.score);
  score->setText(text);
  score->setNumberOfLines(0);
  score->setTextAlignment(NSTextAlignment::Center);
  score->setTextColor(UIColor::whiteColor());
  score->setFont(UIFont::systemFontOfSize(35));
  score->setCenter(CGPointMake(view->width() / 2, 130));

  auto unit = UILabel::create(CGRectMake(0, 0, 25, 25));
  unit->setText("分");
  unit->setTextAlignment(NSTextAlignment::Center);
  unit->setTextColor(UIColor::whiteColor());
  unit->setBackgroundColor(UIColor::clearColor());
  // 25 right of and 25 below the circle's centre puts the unit at the circle's lower right.
  unit->setCenter(CGPointMake(score->center().x + 25, score->center().y + 25));
  view->addSubview(score);
  view->addSubview(unit);
  vc->score_ = score;

  // The circle is centred at y 130 with height 100, so it spans 80 to 180 and the scroll starts at
  // 190; its height is two thirds of the screen.
  auto scroll = UIScrollView::create(CGRectMake(10, score->y() + score->height() + 10, W - 20, 2 * H / 3));
  scroll->setBackgroundColor(UIColor::clearColor());
  scroll->scrollEnabled = true;
  view->addSubview(scroll);
  vc->showResult = scroll;

  // Must come after showResult is set, since makeresult returns at once when that pointer has no
  // view.
  vc->makeresult(questions);
  return vc;
}

void KpDictateResultController::makeresult(const std::vector<KpZTestTrainQuestion>& questions) {
  auto scroll = showResult.lock();
  if (!scroll) return;
  // Restarting at 10 makes a second call lay the views out from the top again.
  lasty = 10;
  static const KpZTestTrainQuestionAnwser kNoAnswer;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const KpZTestTrainQuestion& q = questions[i];
    // The 146 height is only a start; the view's height is recomputed from its text below.
    auto v = resultView::create(CGRectMake(0, lasty, scroll->width(), 146));
    v->makeview();
    v->num.lock()->setText(std::to_string(i + 1) + ".");
    // A word without answer entries shows empty answers and keeps its "error" mark.
    const KpZTestTrainQuestionAnwser& a0 = q.questionAnswerListArray.empty() ? kNoAnswer : q.questionAnswerListArray[0];
    v->myanswer.lock()->setText(a0.myAnswer);

    const std::string text =
        "正确答案: " + a0.content + "|" + q.partOfSpeechName + ";" + q.translate + "\n解析:" + q.analysis;
    auto attributed = resultView::answerText(text, utf16Length(q.analysis));
    auto analysis = v->analysis.lock();
    analysis->setAttributedText(attributed);
    analysis->setNumberOfLines(0);
    // Heights follow the text: with a text height of 20 the analysis gets 40 and the frame max(55,
    // 70) = 70, and the view ends 20 below the frame.
    const double h = resultView::textHeight(*attributed, analysis->width());
    analysis->setHeight(h + 20);
    auto kuang = v->kuang.lock();
    kuang->setHeight(std::max(h + 35, 70.0));
    v->setHeight(kuang->y() + kuang->height() + 20);
    scroll->addSubview(v);
    // The next view starts exactly where this one ends; the 20-point gap lies inside each view.
    lasty = v->y() + v->height();
    // The mark follows the rule that scores the word.
    if (!q.questionAnswerListArray.empty() && KpZJudging::isDictationWordRight(a0.content, a0.myAnswer)) {
      v->judge.lock()->setImage(UIImage::imageNamed("dui"));
    }
  }
  // A content width of 0 leaves only vertical scrolling; the extra 30 keeps room under the last
  // view.
  scroll->setContentSize(CGSizeMake(0, lasty + 30));
}

void KpDictateResultController::doBack(const std::shared_ptr<UIButton>&) {
  auto nav = navigationController();
  if (!nav) return;
  const auto& stack = nav->viewControllers();
  // With more than two screens it returns to the second one, dropping everything above it: from
  // four screens it pops two at once; with two or fewer it pops just this screen.
  if (stack.size() > 2) {
    nav->popToViewController(stack[1], true);
  } else {
    nav->popViewControllerAnimated(true);
  }
}
