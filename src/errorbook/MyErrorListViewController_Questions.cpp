// The browser's pages: each group's stem and its questions, read-only, with the pupil's answers,
// the right answers and the analyses; and the answer handlers no touch reaches.
#include <algorithm>

#include "classify/ProgressHUD_Toast.h"
#include "errorbook/MyErrorListViewController.h"
#include "foundation/Value.h"
#include "questions/resultView.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "KpZJudging.h"
#include "questions/KpZQuestionViews.h"
#include "questions/KpZTrainYueDuView.h"
#include "questions/KpZBlanksButton.h"
#include "questions/QuestionDragButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "classify/KpLayout.h"

namespace {

using V = KpZQuestionViews;

using KpLayout::screenW;
using KpLayout::screenH;

// A blank's answer is right by the rule that scored it in the test: any of its accepted answers.
bool blankRight(const KpZTestTrainQuestionAnwser& blank, const std::string& typed) {
  // acceptedAnswerText turns the stored content into the accepted answers, and isFillInRight
  // compares the typed text against them.
  return KpZJudging::isFillInRight(KpZJudging::acceptedAnswerText(blank.content), typed);
}

// "未做" when the question holds no answer of the pupil's.
std::shared_ptr<UILabel> markLabel(const KpZTestTrainQuestion& q) {
  // The label always exists, 70 points in from the screen's right edge; it is blank for answered
  // questions, so callers can add it without a check.
  auto mark = V::label(CGRectMake(screenW() - 70, 10, 60, 20), q.myAnswer.empty() ? "未做" : "", 12);
  mark->setTextColor(UIColor::redColor());
  mark->setBackgroundColor(UIColor::clearColor());
  return mark;
}

}  // namespace

// ---- Pages

std::shared_ptr<UIView> MyErrorListViewController::erJiScrollerViewwithInteger(std::size_t p) {
  auto content = isScrollerViewWithInteger(p);
  // As high as the pager, not the screen: a scroller reaching below the window would hide the
  // bottom of each page, the video button included.
  auto wrapper = V::pageWrapper(content, pager_->scrollView->height());
  // The pager's swipes go on the wrapper, which every page has, reading pages included.
  pager_->addSwipes(wrapper);
  return wrapper;
}

std::shared_ptr<UIView> MyErrorListViewController::isScrollerViewWithInteger(std::size_t p) {
  // p is below the group count: buildPager asks only for indexes under the count buildPages gave
  // it.
  const auto& group = testTrain_->questionGroupListArray[p];
  const double W = screenW();
  // The first page names its group when the list opens on it (not when it is built later on the way back).
  if (p == 0 && pager_->currentPage == 0 && pager_->tiMuLabel) {
    pager_->tiMuLabel->setText(groupTitle(group.questionStemType, 1, true));
  }
  const long long st = group.questionStemType;
  // Reading groups (7, 13, 17) are handed whole to the reading view in read-only mode, sized from
  // the pager's top to the screen bottom. No question views, analyses or video button are added
  // here for them.
  if (st == 7 || st == 13 || st == 17) {
    auto reading = KpZTrainYueDuView::initWithData(group, true);
    reading->setFrame(CGRectMake(0, 0, W, screenH() - pager_->scrollView->y()));
    reading->makeView();
    return reading;
  }
  auto content = UIView::create();
  auto stemBox = UIView::create(CGRectZero);
  // Type 20 gets no stem: the box stays zero-sized, so stemBottom is 0 and the questions start at
  // the page top.
  if (group.questionType != 20) {
    auto stem = V::stemLabel(group.questionStemContent, W - 50);
    // The stem keeps at least 50 points plus 3: a stem fitted to 20 points gets 53.
    stem->setFrame(CGRectMake(10, 25, stem->width(), std::max(stem->height(), 50.0) + 3));
    auto kuang = V::frameImage(CGRectMake(0, 20, W - 20, stem->height() + 10));
    // The box reaches down to its frame's bottom, so that what follows starts below the frame
    // (the dictation caption sits 10 points into the question area).
    stemBox->setFrame(CGRectMake(10, 20, W - 20, CGRectGetMaxY(kuang->frame())));
    stemBox->addSubview(kuang);
    stemBox->addSubview(stem);
  }
  content->addSubview(stemBox);
  const double stemBottom = CGRectGetMaxY(stemBox->frame());
  auto area = UIView::create();
  // lasty is the running top of the next question view. It starts at 30, and each question builder
  // moves it down.
  lasty = 30;
  double lastBottom = 0;
  for (std::size_t k = 0; k < group.qusetionListArray.size(); ++k) {
    auto qv = daAnJiheViewWithQuestionList(group.qusetionListArray[k], static_cast<int>(k), p);
    area->addSubview(qv);
    lastBottom = CGRectGetMaxY(qv->frame());
  }
  // The area ends 50 below the last question. With no questions lastBottom stays 0 and the area is
  // 50 high.
  area->setFrame(CGRectMake(10, stemBottom, W - 20, lastBottom + 50));
  content->addSubview(area);
  // The content adds 20, 50 and 100 points below the area. With stemBottom 120 and an area 400
  // high the page is 690 tall and the video button sits at 620.
  content->setFrame(CGRectMake(0, 0, pager_->scrollView->width(), stemBottom + 20 + area->height() + 50 + 100));
  // noteVideo fills indexWithVideoDic while the questions are built, so this lookup has to come
  // after the loop.
  const auto video = indexWithVideoDic.find(std::to_string(p));
  if (video != indexWithVideoDic.end()) {
    auto button = V::videoButton(content->height() - 70, p);
    button->addTarget(self(), &MyErrorListViewController::playVideo, UIControlEventTouchUpInside);
    content->addSubview(button);
  }
  return content;
}

void MyErrorListViewController::addAnalysis(const std::shared_ptr<UIView>& view, const KpZTestTrainQuestion& q) {
  const double W = screenW();
  const double width = view->width();
  // The analysis block goes under whatever the view already holds: the caption 10 below the view's
  // current height, the frame 40 below the caption, the text 20 inside the frame.
  auto caption = V::label(CGRectMake(0, view->height() + 10, width, 30), "题目解析", 12);
  caption->setTextColor(UIColor::brownColor());
  // Measured at W - 50, which is the text's own width: the view is W - 20 wide and the text is
  // inset 15 on each side.
  const double tA = V::textHeight(q.analysis, 12, W - 50);
  auto kuang = V::frameImage(CGRectMake(0, caption->y() + 40, width, tA + 50));
  auto text = V::label(CGRectMake(15, caption->y() + 60, width - 30, tA), q.analysis, 12);
  text->setNumberOfLines(0);
  view->addSubview(caption);
  view->addSubview(kuang);
  view->addSubview(text);
  // The view gets its final frame at lasty, and lasty moves past it with a 20-point gap: a view
  // 300 high at lasty 30 moves lasty to 350.
  view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(kuang->frame())));
  lasty += view->height() + 20;
}

std::shared_ptr<UIView> MyErrorListViewController::daAnJiheViewWithQuestionList(const KpZTestTrainQuestion& q, int k,
                                                                               std::size_t p) {
  const double W = screenW();
  // Records the question's video against page p, so the page's video button can be found.
  V::noteVideo(indexWithVideoDic, q, p);
  // questionList_ is left pointing at the last question built.
  questionList_ = &q;
  auto view = UIView::create(CGRectMake(0, lasty, W - 20, 0));
  view->setUserInteractionEnabled(false);
  auto self = this->self();

  if (q.isDrag == 1) {
    auto mark = markLabel(q);
    view->addSubview(mark);
    const double fitted = V::textHeight(q.questionContent, 13, W - 40);
    auto text = V::label(CGRectMake(10, 60, W - 30, fitted), q.questionContent, 13);
    text->setNumberOfLines(0);
    auto kuang = V::dragFrame(view, q, text, fitted, true);
    auto hint = V::label(CGRectMake(20, CGRectGetMaxY(text->frame()) + 10, W - 60, 20), "拖拽题（请选中答案并拖到题目中）", 12);
    hint->setTextColor(UIColor::brownColor());
    view->addSubview(hint);
    // Only a wrong question the pupil answered shows their pick in red. Right options get the
    // "button2" background in every case.
    const bool marked = q.isCorrect != 1 && !q.myAnswer.empty();
    for (std::size_t i = 0; i < q.questionAnswerListArray.size(); ++i) {
      const auto& option = q.questionAnswerListArray[i];
      // Chips go three to a row. Chip 4 is column 1, row 1: x = (W - 80) / 3 + 30, and 80 below
      // the text's bottom.
      const double col = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
      auto chip = V::dragChip(
          CGRectMake(col * ((W - 80) / 3 + 10) + 20, CGRectGetMaxY(text->frame()) + 40 * row + 40, (W - 80) / 3, 30), q, i, text);
      chip->titleLabel()->setFont(UIFont::systemFontOfSize(12));
      chip->setTitleColor(marked && option.questionAnswerId == q.myAnswer ? UIColor::redColor() : UIColor::blackColor(),
                          UIControlStateNormal);
      chip->setBackgroundImage(UIImage::imageNamed(option.isCorrect == 1 ? "button2" : "button1"), UIControlStateNormal);
      view->addSubview(chip);
    }
    // addAnalysis places its caption 10 below this height.
    view->setHeight(kuang->height() + 50);
    view->addSubview(V::label(CGRectMake(10, 10, W - 80, 20), "", 14));
    addAnalysis(view, q);
    return view;
  }

  auto number = V::label(CGRectMake(10, 10, W - 80, 20), "", 14);
  auto mark = markLabel(q);
  const auto box = V::questionTextBox(q, true);
  const auto& textBox = box.box;
  const auto& kuang = box.kuang;
  view->addSubview(kuang);

  if (q.questionType == 1 || q.questionType == 11) {
    const bool marked = q.isCorrect != 1 && !q.myAnswer.empty();
    double bottom = 0;
    auto make = [this](const std::string& content, CGRect frame, int a, int question) {
      return getButtonWithContent(content, frame, a, question);
    };
    // optionButtons reports the lowest button bottom through `bottom`, which then sets the frame's
    // height.
    const auto buttons = V::optionButtons(q, k, kuang->y() + textBox->height(), 12, make, bottom);
    for (std::size_t a = 0; a < buttons.size(); ++a) {
      const auto& option = q.questionAnswerListArray[a];
      const auto& button = buttons[a];
      // The pupil's wrong pick gets the error image and "chooseBg2". A right option's "dui" image
      // is set afterwards, so it wins if both apply.
      if (marked && option.questionAnswerId == q.myAnswer) {
        button->setImage(UIImage::imageNamed("error"), UIControlStateNormal);
        button->setBackgroundImage(UIImage::imageNamed("chooseBg2"), UIControlStateNormal);
      }
      if (option.isCorrect == 1) button->setImage(UIImage::imageNamed("dui"), UIControlStateNormal);
      view->addSubview(button);
    }
    kuang->setHeight(bottom + 20);
    view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(kuang->frame())));
  } else if (q.questionType == 3) {
    number->setText("填空题");
    kuang->setHeight(CGRectGetMaxY(textBox->frame()));
    auto mine = V::label(CGRectMake(10, kuang->y() + CGRectGetMaxY(textBox->frame()), 100, 30), "我的答案", 14);
    view->addSubview(mine);
    auto answers = V::frameImage(CGRectMake(0, mine->y() + 40, kuang->width(), 300));
    view->addSubview(answers);
    double lastFieldY = answers->y() + 5;
    for (std::size_t j = 0; j < q.questionAnswerListArray.size(); ++j) {
      const auto& blank = q.questionAnswerListArray[j];
      const int t = static_cast<int>(j);
      const double y = answers->y() + 5 + 70 * static_cast<double>(j);
      auto right = V::label(CGRectMake(20, y, 80, 30), "正确答案:", 12);
      // Tags tie a blank's row together: 100 + j for the field and its check button, and 200 + j
      // and 300 + j for the two answer labels. okButtonClick finds the field by its button's tag.
      right->setTag(t + 200);
      auto accepted = V::label(CGRectMake(95, y, 200, 30), KpZJudging::acceptedAnswerText(blank.content), 14);
      accepted->setTextColor(UIColor::redColor());
      accepted->setNumberOfLines(0);
      accepted->sizeToFit();
      accepted->setTag(t + 300);
      const double y2 = CGRectGetMaxY(accepted->frame()) + 5;
      auto index = V::label(CGRectMake(20, y2, 10, 30), std::to_string(j + 1), 14);
      auto field = UITextField::create(CGRectMake(35, y2, 200, 30));
      field->setTag(t + 100);
      field->setBackgroundColor(UIColor::clearColor());
      field->textColor = UIColor::blackColor();
      field->borderStyle = UITextBorderStyle::RoundedRect;
      field->setText(blank.myAnswer);
      auto ok = KpZBlanksButton::create(CGRectMake(CGRectGetMaxX(field->frame()), y2, 30, 30));
      // The mark compares the stored answer with the accepted answers once, when the page is
      // built.
      ok->setBackgroundImage(UIImage::imageNamed(blankRight(blank, blank.myAnswer) ? "dui" : "error"),
                             UIControlStateNormal);
      ok->setTag(t + 100);
      ok->questionlist = &q;
      ok->addTarget(self, &MyErrorListViewController::okButtonClick, UIControlEventTouchUpInside);
      for (const auto& v : std::initializer_list<std::shared_ptr<UIView>>{right, accepted, index, field, ok}) view->addSubview(v);
      lastFieldY = field->y();
    }
    // Without an image the frame runs from its top to 90 below the last field's top, less the
    // caption's bottom. For example, a caption bottom of 100 and a last field at 300 give 290.
    answers->setHeight(q.Img.empty() ? lastFieldY - CGRectGetMaxY(mine->frame()) + 90 : lastFieldY - screenH() / 5);
    view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(answers->frame())));
  } else if (q.questionType == 9) {
    // Dictation shows only the result view, not the frame or the question text. Only the group's
    // first dictation question keeps the "听写题" heading.
    kuang->setHidden(true);
    textBox->setHidden(true);
    number->setText("听写题");
    number->setHidden(k != 0);
    const KpZTestTrainQuestionAnwser none;
    // A question without answer entries uses an empty entry, so the answer labels get empty text.
    const KpZTestTrainQuestionAnwser& a = q.questionAnswerListArray.empty() ? none : q.questionAnswerListArray.front();
    auto result = resultView::create(CGRectMake(0, lasty, screenW() - 10, 146));
    result->makeview();
    auto num = result->num.lock();
    auto answer = result->myanswer.lock();
    auto analysis = result->analysis.lock();
    auto box = result->kuang.lock();
    auto judge = result->judge.lock();
    if (num) num->setText(std::to_string(k + 1) + ".");
    if (answer) answer->setText(a.myAnswer);
    // A part of speech joins the answer with "|": content "go", part "v." and translation "去" give
    // "正确答案: go|v.;去", then the analysis line.
    const std::string text = q.partOfSpeechName.empty()
                                 ? "正确答案: " + a.content + ";" + q.translate + "\n解析:" + q.analysis
                                 : "正确答案: " + a.content + "|" + q.partOfSpeechName + ";" + q.translate + "\n解析:" + q.analysis;
    if (analysis) {
      auto styled = resultView::answerText(text, utf16Length(q.analysis));
      analysis->setAttributedText(styled);
      analysis->setNumberOfLines(0);
      analysis->setHeight(resultView::textHeight(*styled, analysis->width()) + 20);
      // The box is at least 70 points high: an analysis 40 high gives 55, which is raised to 70.
      if (box) box->setHeight(std::max(analysis->height() + 15, 70.0));
    }
    if (box) result->setHeight(CGRectGetMaxY(box->frame()) + 20);
    // Without an answer entry there is nothing to compare: the mark stays "error".
    if (judge && !q.questionAnswerListArray.empty() && KpZJudging::isDictationWordRight(a.content, a.myAnswer)) judge->setImage(UIImage::imageNamed("dui"));
    // The dictation view sits at y 0 and reaches down to the result, which began at the old lasty.
    // lasty jumps to the result's bottom, and no analysis block is added.
    lasty = CGRectGetMaxY(result->frame());
    view->setFrame(CGRectMake(0, 0, W - 20, lasty));
    view->addSubview(result);
    view->addSubview(number);
    return view;
  } else {
    // Other question types get only the frame, the number, the mark and the analysis.
    view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(kuang->frame())));
  }
  view->addSubview(number);
  view->addSubview(mark);
  addAnalysis(view, q);
  return view;
}

std::shared_ptr<UIButton> MyErrorListViewController::getButtonWithContent(const std::string& content, CGRect frame,
                                                                         int answerIdx, int questionIdx) {
  // Each option button targets answerButtonClick.
  auto button = V::optionButton(content, frame, answerIdx, questionIdx);
  button->addTarget(self(), &MyErrorListViewController::answerButtonClick, UIControlEventTouchUpInside);
  return button;
}

// ---- Handlers that no touch reaches: every question view here takes no touches.

void MyErrorListViewController::answerButtonClick(const std::shared_ptr<UIControl>& sender) {
  auto button = std::dynamic_pointer_cast<UIButton>(sender);
  if (!button || !testGroup_ || !testTrain_) return;
  // chosenOption resolves the button's tag against testGroup_, the group calculateSelectedIndex
  // last set; an unknown tag yields nothing.
  const auto chosen = V::chosenOption(*testGroup_, button->tag());
  if (!chosen) return;
  const auto& q = *chosen->question;
  const auto& option = *chosen->option;
  // Each tap lowers totalQuestions by one, then marks the button, plays the matching sound and
  // sends the choice.
  --testTrain_->totalQuestions;
  button->setImage(UIImage::imageNamed(option.isCorrect == 1 ? "dui" : "error"), UIControlStateNormal);
  pager_->playEffect(option.isCorrect == 1 ? "ui_yes" : "ui_error");
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId, KpZJudging::choiceAnswer(option.questionAnswerId));
}

void MyErrorListViewController::okButtonClick(const std::shared_ptr<UIControl>& sender) {
  auto ok = std::dynamic_pointer_cast<KpZBlanksButton>(sender);
  auto row = sender ? sender->superview() : nullptr;
  if (!ok || !row || !ok->questionlist || !testTrain_) return;
  auto field = std::dynamic_pointer_cast<UITextField>(row->viewWithTag(ok->tag()));
  // The button's tag is 100 + the blank index, the same tag as its field: tag 102 gives index 2,
  // the third answer entry.
  const auto index = static_cast<std::size_t>(ok->tag() - 100);
  const auto& q = *ok->questionlist;
  if (!field || index >= q.questionAnswerListArray.size()) return;
  const auto& blank = q.questionAnswerListArray[index];
  const bool right = blankRight(blank, field->text());
  --testTrain_->totalQuestions;
  ok->setBackgroundImage(UIImage::imageNamed(right ? "dui" : "error"), UIControlStateNormal);
  pager_->playEffect(right ? "ui_yes" : "ui_error");
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId, KpZJudging::fillInAnswer(blank.questionAnswerId, field->text()));
}

void MyErrorListViewController::playVideo(const std::shared_ptr<UIControl>& sender) {
  // videoPlayer is given the page-to-video map and the sender. Without a player or a navigation
  // controller nothing is pushed.
  auto player = sender ? V::videoPlayer(indexWithVideoDic, *sender) : nullptr;
  if (player && navigationController()) navigationController()->pushViewController(player, true);
}
