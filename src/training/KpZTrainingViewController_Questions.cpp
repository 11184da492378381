// The pages of the training screen and the handlers of every answer given on them.
#include <algorithm>
#include <cstdlib>

#include "Lib/audio/AudioPlayer.h"
#include "Lib/audio/TloAVPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSUserDefaults.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "KpZJudging.h"
#include "questions/KpZQuestionViews.h"
#include "questions/KpZTrainYueDuView.h"
#include "training/KpZTrainingViewController.h"
#include "questions/KpZBlanksButton.h"
#include "questions/QuestionDragButton.h"
#include "uikit/TextLayout.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UILongPressGestureRecognizer.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "classify/KpLayout.h"

namespace {

using V = KpZQuestionViews;

using KpLayout::screenW;
using KpLayout::screenH;

// Converts a CGRect into KpZJudging's x, y, width, height box.
KpZJudging::Box box(CGRect r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }

}  // namespace

// Walks up from the control through its superviews to the first view registered as a page root. An
// index past the test, or no page root at all, gives nullptr.
const KpZTestTrainGroup* KpZTrainingViewController::groupOf(const std::shared_ptr<UIView>& control) const {
  if (!testTrain_) return nullptr;
  for (auto v = control; v; v = v->superview()) {
    auto it = pageOfView_.find(v.get());
    if (it != pageOfView_.end() && it->second < testTrain_->questionGroupListArray.size()) {
      return &testTrain_->questionGroupListArray[it->second];
    }
  }
  return nullptr;
}

void KpZTrainingViewController::countAnswered(const KpZTestTrainQuestion& q) {
  // insert reports false for a question already counted, so a second answer to the same question
  // does not lower the count again. For example, a total of 5 answered twice on one question gives
  // 4.
  if (!mywrittenarray.insert(q.questionId).second) return;
  // The count never goes below 0.
  if (testTrain_ && testTrain_->totalQuestions > 0) --testTrain_->totalQuestions;
}

namespace {

// The answers the server reports it holds for a question, in the form they went out. A chip on
// the one blank of a sentence is the question's own answer; a reply that leaves it out still
// tells the right one when the question was scored right.
std::vector<std::string> storedAnswers(const KpZTestTrainQuestion& q) {
  std::vector<std::string> out;
  // Drag questions: type 1 keeps its one answer on the question, and type 3 keeps a blank number
  // on each option. A type-1 question scored right with no answer given yields its correct
  // options.
  if (q.isDrag == 1) {
    if (q.questionType == 1 && !q.myAnswer.empty()) return {KpZJudging::dragAnswer(q.myAnswer)};
    for (const auto& option : q.questionAnswerListArray) {
      if (q.questionType == 3 && !option.myAnswer.empty()) {
        // The option's answer is read as a blank number; text with no leading digits reads as 0.
        out.push_back(KpZJudging::dragAnswer(option.questionAnswerId, std::strtoll(option.myAnswer.c_str(), nullptr, 10)));
      } else if (q.questionType == 1 && q.state == 1 && q.isCorrect == 1 && option.isCorrect == 1) {
        out.push_back(KpZJudging::dragAnswer(option.questionAnswerId));
      }
    }
    return out;
  }
  // Non-drag questions: the question's own answer is a choice, and each option's answer is a
  // filled-in blank.
  if (!q.myAnswer.empty()) out.push_back(KpZJudging::choiceAnswer(q.myAnswer));
  for (const auto& option : q.questionAnswerListArray) {
    if (!option.myAnswer.empty()) out.push_back(KpZJudging::fillInAnswer(option.questionAnswerId, option.myAnswer));
  }
  return out;
}

}  // namespace

void KpZTrainingViewController::countStoredAnswers() {
  // Resets all counting and noting state for the newly read test.
  mywrittenarray.clear();
  given_.clear();
  // Sized to the group count, all false, so groupAt notes each group's stored answers once.
  noted_.assign(testTrain_ ? testTrain_->questionGroupListArray.size() : 0, false);
  const auto kept = KpZAnswerSender::shared().keptQuestionIds();
  // With no answers kept on the device, groups stay unread here and are read as their pages are
  // built.
  if (!testTrain_ || kept.empty()) return;
  for (std::size_t p = 0; p < noted_.size(); ++p) {
    // groupAt reads and notes every group here, so the kept answers can be matched against all
    // questions.
    for (const auto& q : groupAt(p).qusetionListArray) {
      // Answered on this device, not yet on the server: the server's count still holds it.
      if (kept.count(q.studentExaminationQuestionId)) countAnswered(q);
    }
  }
}

// Reads group p the first time it is asked for, and notes its stored answers once.
const KpZTestTrainGroup& KpZTrainingViewController::groupAt(std::size_t p) {
  const auto& group = testTrain_->group(p);
  // A page past noted_ (no test, or a size mismatch) is returned without noting.
  if (p < noted_.size() && !noted_[p]) {
    noted_[p] = true;
    noteStoredAnswers(group);
  }
  return group;
}

void KpZTrainingViewController::noteStoredAnswers(const KpZTestTrainGroup& group) {
  for (const auto& q : group.qusetionListArray) {
    auto stored = storedAnswers(q);
    // State 1 counts as answered even when the reply holds no answer text.
    const bool answered = q.state == 1 || !stored.empty();
    if (!stored.empty()) given_[q.studentExaminationQuestionId] = std::move(stored);
    // Marked as counted without lowering totalQuestions, so a later answer on the device does not
    // lower it again.
    if (answered) mywrittenarray.insert(q.questionId);
  }
}

std::vector<std::string> KpZTrainingViewController::knownAnswers(const std::string& questionId) const {
  std::vector<std::string> answers;
  // Answers the server holds come first, then those still kept on the device by the shared sender.
  if (auto it = given_.find(questionId); it != given_.end()) answers = it->second;
  for (auto& kept : KpZAnswerSender::shared().kept(questionId)) answers.push_back(std::move(kept));
  return answers;
}

// ---- Pages

std::shared_ptr<UIView> KpZTrainingViewController::erJiScrollerViewwithInteger(std::size_t p) {
  // Builds the page content, wraps it, adds the listen button, hooks swipes and shows known
  // answers, in that order.
  auto content = isScrollerViewWithInteger(p);
  // The wrapper is screen height minus 64 tall.
  auto wrapper = V::pageWrapper(content, screenH() - 64);
  const std::string key = std::to_string(p);
  // IsShowReferrer "1" keeps the listen button off the page.
  const bool hidden = stringValue(NSUserDefaults::standardUserDefaults().objectForKey("IsShowReferrer")) == "1";
  // These lookups insert empty entries for pages without audio.
  if (!audioURLs[key].empty() && !hidden && audioURLBtn[key]) {
    // The button sits at the content's top, 40 points in from its right edge.
    audioURLBtn[key]->setFrame(CGRectMake(CGRectGetMaxX(content->frame()) - 40, 0, 30, 30));
    wrapper->addSubview(audioURLBtn[key]);
  }
  pager_->addSwipes(wrapper);
  // Answers are shown only after every control of the page exists.
  showAnswersIn(wrapper, groupAt(p));
  return wrapper;
}

std::shared_ptr<UIButton> KpZTrainingViewController::listenButton(std::size_t p, const std::string& url) {
  // A non-web URL makes no button and leaves the page's entries unchanged.
  if (!V::isWebURL(url)) return nullptr;
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(0, 0, 30, 30));
  button->setBackgroundImage(UIImage::imageNamed("btn_listen_normal"), UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed("btn_listen_pressed"), UIControlStateSelected);
  // The tag is the page index.
  button->setTag(static_cast<int>(p));
  button->accessibilityLabel = "listen";
  auto self = this->self();
  button->addTarget(self, &KpZTrainingViewController::soundClicks, UIControlEventTouchUpInside);
  auto hold = UILongPressGestureRecognizer::initWithTarget(self, &KpZTrainingViewController::longPressGesture);
  // A 1.5-second hold opens the stop sheet in longPressGesture.
  hold->minimumPressDuration = 1.5;
  button->addGestureRecognizer(hold);
  // There is one button per page: a question's audio on the same page replaces the group's.
  audioURLBtn[std::to_string(p)] = button;
  audioURLs[std::to_string(p)] = url;
  return button;
}

std::shared_ptr<UIView> KpZTrainingViewController::isScrollerViewWithInteger(std::size_t p) {
  const auto& group = groupAt(p);
  const double W = screenW();
  // The first page names its group when the test opens on it (not when it is built later on the way back).
  if (p == 0 && pager_->currentPage == 0 && pager_->tiMuLabel) {
    pager_->tiMuLabel->setText(KpZGroupPager::groupTitle(group.questionStemType, 1));
  }
  const long long st = group.questionStemType;
  // Stem types 7, 13, 17, 19 and 21 are shown by the reading view, not built here; reopenQuestion
  // checks the same list.
  if (st == 7 || st == 13 || st == 17 || st == 19 || st == 21) {
    auto reading = KpZTrainYueDuView::initWithData(group, false);
    // Types 13 and 17 set grammerAndFill to "true" on the reading view.
    if (st == 13 || st == 17) reading->grammerAndFill = "true";
    // The reading view fills from the pager's top to the bottom of the screen.
    reading->setFrame(CGRectMake(0, 0, W, screenH() - pager_->scrollView->y()));
    reading->fromView = self();
    reading->makeView();
    return reading;
  }
  auto content = UIView::create();
  double stemBottom = 0;
  // Type-20 groups get no stem box, so their questions start at stemBottom 0.
  if (group.questionType != 20) {
    auto stem = V::stemLabel(group.questionStemContent, W - 50);
    // The stem label is never shorter than 50 points.
    stem->setFrame(CGRectMake(10, 25, stem->width(), std::max(stem->height(), 50.0)));
    auto kuang = V::frameImage(CGRectMake(0, 20, W - 20, stem->height() + 20));
    auto stemView = UIView::create(CGRectMake(10, 20, W - 20, kuang->height()));
    stemView->addSubview(kuang);
    stemView->addSubview(stem);
    content->addSubview(stemView);
    stemBottom = CGRectGetMaxY(stemView->frame());
    if (!group.audio.empty()) listenButton(p, group.audio);
  }
  auto area = UIView::create();
  // lasty is the stacking cursor: each page restarts it at 30, and daAnJiheViewWithQuestionList
  // moves it down past each question view.
  lasty = 30;
  listenCount = 0;
  double lastBottom = 0;
  for (std::size_t k = 0; k < group.qusetionListArray.size(); ++k) {
    auto qv = daAnJiheViewWithQuestionList(group.qusetionListArray[k], static_cast<int>(k), p);
    area->addSubview(qv);
    lastBottom = std::max(lastBottom, CGRectGetMaxY(qv->frame()));
  }
  // The area is the lowest question's bottom plus 50.
  area->setFrame(CGRectMake(10, stemBottom, W - 20, lastBottom + 50));
  content->addSubview(area);
  // For example, stemBottom 100 and an area 400 tall give a content height of 100 + 20 + 400 + 50
  // + 100 = 670.
  content->setFrame(CGRectMake(0, 0, W, stemBottom + 20 + area->height() + 50 + 100));
  // noteVideo has filled indexWithVideoDic during the loop above, so the page's video entry is
  // known here.
  const auto video = indexWithVideoDic.find(std::to_string(p));
  if (video != indexWithVideoDic.end()) {
    // The video button sits 144 points above the content's bottom.
    auto button = V::videoButton(content->height() - 144, p);
    button->addTarget(self(), &KpZTrainingViewController::playVideo,
                      UIControlEventTouchUpInside);
    content->addSubview(button);
  }
  return content;
}

std::shared_ptr<UIView> KpZTrainingViewController::daAnJiheViewWithQuestionList(const KpZTestTrainQuestion& q, int k,
                                                                                std::size_t p) {
  const double W = screenW();
  // Records the question's video for page p, which isScrollerViewWithInteger reads after the loop.
  V::noteVideo(indexWithVideoDic, q, p);
  auto view = UIView::create();
  auto self = this->self();

  if (q.isDrag == 1) {
    // The text height is measured with character wrapping, the same mode the label uses below.
    const double fitted = V::textHeight(q.questionContent, 13, W - 40, true);
    auto text = V::label(CGRectMake(10, 60, W - 40, fitted), q.questionContent, 13);
    text->setNumberOfLines(0);
    text->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    auto kuang = V::dragFrame(view, q, text, fitted, false);
    auto hint = V::label(CGRectMake(20, CGRectGetMaxY(text->frame()) + 10, W - 60, 20), "拖拽题（请选中答案并拖到题目中）", 13);
    hint->setTextColor(UIColor::brownColor());
    view->addSubview(hint);
    for (std::size_t i = 0; i < q.questionAnswerListArray.size(); ++i) {
      // Chips are laid out three to a row. For example, on a 375-point screen chip 4 is column 1,
      // row 1: width (375−60)/3 = 105, x = 1 × 115 + 10 = 125.
      const double col = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
      auto chip = V::dragChip(
          CGRectMake(col * ((W - 60) / 3 + 10) + 10, CGRectGetMaxY(hint->frame()) + 50 * row + 40, (W - 60) / 3, 40), q, i, text);
      chip->titleLabel()->setFont(UIFont::systemFontOfSize(10));
      chip->titleLabel()->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
      chip->contentEdgeInsets = UIEdgeInsetsMake(5, 7, 5, 7);
      chip->setBackgroundImage(UIImage::imageNamed("button1"), UIControlStateNormal);
      chip->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateSelected);
      chip->setBackgroundImage(UIImage::imageNamed("button3"), UIControlStateHighlighted);
      chip->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
      chip->setTitleColor(UIColor::redColor(), UIControlStateDisabled);
      // Dragging a chip goes to move, which judges where it is dropped.
      chip->addGestureRecognizer(UIPanGestureRecognizer::initWithTarget(self, &KpZTrainingViewController::move));
      view->addSubview(chip);
    }
    // Every question view stacks at `lasty`, drags included, so nothing overlaps.
    view->setFrame(CGRectMake(0, lasty, W - 20, kuang->height() + 50));
    lasty += view->height() + 20;
    return view;
  }

  // The label reads a choice or a fill-in by question type; any other type gets an empty label.
  auto typeLabel = V::label(CGRectMake(10, 10, W - 20, 20), q.questionType == 1 ? "选择题" : q.questionType == 3 ? "填空题" : "", 14);
  const auto questionBox = V::questionTextBox(q, false);
  const auto& textBox = questionBox.box;
  const auto& kuang = questionBox.kuang;
  // The question's audio replaces the group's listen button, since both are keyed by page.
  if (!q.audio.empty()) listenButton(p, q.audio);
  view->addSubview(kuang);

  if (q.questionType == 1) {
    double bottom = 0;
    // optionButtons builds each option through getButtonWithContent, which wires
    // answerButtonClick.
    auto make = [this](const std::string& content, CGRect frame, int a, int question) {
      return getButtonWithContent(content, frame, a, question);
    };
    for (const auto& button : V::optionButtons(q, k, kuang->y() + textBox->height(), 13, make, bottom)) view->addSubview(button);
    // The frame is stretched to 20 points below the lowest option.
    kuang->setHeight(bottom + 20 - kuang->y());
    view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(kuang->frame())));
    lasty += view->height() + 20;
  } else if (q.questionType == 3) {
    kuang->setHeight(CGRectGetMaxY(textBox->frame()));
    auto mine = V::label(CGRectMake(10, CGRectGetMaxY(kuang->frame()), 100, 30), "我的答案", 14);
    view->addSubview(mine);
    auto answers = V::frameImage(CGRectMake(0, mine->y() + 40, kuang->width(), 300));
    view->addSubview(answers);
    double y = answers->y() + 5;
    double lastFieldY = y;
    for (std::size_t i = 0; i < q.questionAnswerListArray.size(); ++i) {
      const int t = static_cast<int>(i);
      auto right = V::label(CGRectMake(20, y, 80, 30), "正确答案:", 14);
      right->setHidden(true);
      // Row t uses tags t+100 for both the field and its OK button, t+200 for the caption and
      // t+300 for the accepted answer. blankField and showBlank find the parts from the OK
      // button's tag, so row index = tag − 100.
      right->setTag(t + 200);
      auto accepted = V::label(CGRectMake(95, y, 200, 30), KpZJudging::acceptedAnswerText(q.questionAnswerListArray[i].content), 14);
      accepted->setTextColor(UIColor::redColor());
      accepted->setNumberOfLines(0);
      accepted->sizeToFit();
      accepted->setHidden(true);
      accepted->setTag(t + 300);
      // The caption's one line, centred in its 30 points, stands level with the answer's first line.
      right->setY(accepted->y() - (right->height() - std::ceil(accepted->font()->lineHeight())) / 2);
      const double y2 = CGRectGetMaxY(accepted->frame()) + 5;
      auto number = V::label(CGRectMake(20, y2, 10, 30), std::to_string(i + 1), 14);
      auto field = UITextField::create(CGRectMake(35, y2, W - 100, 30));
      field->setTag(t + 100);
      field->setBackgroundColor(UIColor::clearColor());
      field->textColor = UIColor::blackColor();
      field->borderStyle = UITextBorderStyle::RoundedRect;
      auto ok = KpZBlanksButton::create(CGRectMake(CGRectGetMaxX(field->frame()), y2, 30, 30));
      ok->setBackgroundImage(UIImage::imageNamed("ok"), UIControlStateNormal);
      // Points into the question held by testTrain_, so it stays valid only while that test is
      // kept.
      ok->questionlist = &q;
      ok->setTag(t + 100);
      ok->accessibilityLabel = "ok";
      ok->addTarget(self, &KpZTrainingViewController::okButtonClick, UIControlEventTouchUpInside);
      for (auto v : std::initializer_list<std::shared_ptr<UIView>>{right, accepted, number, field, ok}) view->addSubview(v);
      lastFieldY = field->y();
      y = CGRectGetMaxY(field->frame()) + 5;
    }
    // Without an image, the box ends 90 points below the last field; with one, its height is the
    // last field's y minus a fifth of the screen height.
    answers->setHeight(q.Img.empty() ? lastFieldY - CGRectGetMaxY(mine->frame()) + 90 : lastFieldY - screenH() / 5);
    view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(answers->frame())));
    lasty += view->height() + 20;
  } else {
    // Kinds without answer controls still take their place, framed round their text.
    view->setFrame(CGRectMake(0, lasty, W - 20, CGRectGetMaxY(kuang->frame())));
    lasty += view->height() + 20;
  }
  view->addSubview(typeLabel);
  return view;
}

std::shared_ptr<UIButton> KpZTrainingViewController::getButtonWithContent(const std::string& content, CGRect frame,
                                                                         int answerIdx, int questionIdx) {
  auto button = V::optionButton(content, frame, answerIdx, questionIdx);
  button->addTarget(self(), &KpZTrainingViewController::answerButtonClick,
                    UIControlEventTouchUpInside);
  return button;
}

// ---- Judging

void KpZTrainingViewController::answerButtonClick(const std::shared_ptr<UIControl>& sender) {
  // The group comes from the button's page, and the option from the button's tag.
  auto button = std::dynamic_pointer_cast<UIButton>(sender);
  const KpZTestTrainGroup* group = groupOf(sender);
  if (!button || !group) return;
  const auto chosen = V::chosenOption(*group, button->tag());
  if (!chosen) return;
  const auto& q = *chosen->question;
  const auto& option = *chosen->option;
  // Counted before sending; what the server does with the answer comes back later through
  // answerEnded.
  countAnswered(q);
  showChoice(button, *chosen);
  if (option.isCorrect == 1) {
    bezierPathAnimitionWithRect(button);
    pager_->playEffect("ui_yes");
  } else {
    pager_->playEffect("ui_no");
  }
  // The device judges from isCorrect for feedback only; the server stores and scores the choice
  // sent here.
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId, KpZJudging::choiceAnswer(option.questionAnswerId));
}

void KpZTrainingViewController::showChoice(const std::shared_ptr<UIButton>& button, const KpZQuestionViews::Chosen& chosen) {
  const auto& q = *chosen.question;
  // Toggles the selected state of the tapped button.
  button->setSelected(!button->isSelected());
  auto questionView = button->superview();
  // Disabling the whole question view closes the question, so no second option can be chosen.
  if (questionView) questionView->setUserInteractionEnabled(false);
  if (chosen.option->isCorrect == 1) {
    button->setImage(UIImage::imageNamed("dui"), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("dui"), UIControlStateSelected);
    return;
  }
  button->setImage(UIImage::imageNamed("error"), UIControlStateNormal);
  button->setImage(UIImage::imageNamed("error"), UIControlStateSelected);
  // On a wrong choice, every correct option found by its tag is marked right as well.
  for (std::size_t a = 0; a < q.questionAnswerListArray.size() && questionView; ++a) {
    if (q.questionAnswerListArray[a].isCorrect != 1) continue;
    auto sibling = std::dynamic_pointer_cast<UIButton>(
        questionView->viewWithTag(KpZJudging::optionTag(chosen.questionIndex, static_cast<int>(a))));
    if (sibling) sibling->setImage(UIImage::imageNamed("dui"), UIControlStateNormal);
  }
}

void KpZTrainingViewController::okButtonClick(const std::shared_ptr<UIControl>& sender) {
  auto ok = std::dynamic_pointer_cast<KpZBlanksButton>(sender);
  auto field = blankField(ok);
  if (!field) return;
  const auto& q = *ok->questionlist;
  // The OK button's tag minus 100 is the row, and so the option index.
  const std::size_t index = static_cast<std::size_t>(ok->tag() - 100);
  // Empty text only shows a toast: nothing is counted or sent.
  if (field->text().empty()) {
    ProgressHUD_Toast::showError("请输入答案");
    return;
  }
  countAnswered(q);
  if (showBlank(ok, field)) {
    bezierPathAnimitionWithRect(ok);
    pager_->playEffect("ui_yes");
  } else {
    pager_->playEffect("ui_no");
  }
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId,
                                 KpZJudging::fillInAnswer(q.questionAnswerListArray[index].questionAnswerId, field->text()));
}

std::shared_ptr<UITextField> KpZTrainingViewController::blankField(const std::shared_ptr<KpZBlanksButton>& ok) const {
  // Returns nullptr unless the row holds a text field at the button's tag, a view at tag+100 and a
  // label at tag+200, and the index fits the question's options. Callers rely on this before
  // reading the parts.
  auto row = ok ? ok->superview() : nullptr;
  if (!row || !ok->questionlist) return nullptr;
  const int t = ok->tag();
  auto field = std::dynamic_pointer_cast<UITextField>(row->viewWithTag(t));
  if (!field || !row->viewWithTag(t + 100) || !std::dynamic_pointer_cast<UILabel>(row->viewWithTag(t + 200))) return nullptr;
  const std::size_t index = static_cast<std::size_t>(t - 100);
  return index < ok->questionlist->questionAnswerListArray.size() ? field : nullptr;
}

bool KpZTrainingViewController::showBlank(const std::shared_ptr<KpZBlanksButton>& ok, const std::shared_ptr<UITextField>& field) {
  auto row = ok->superview();
  const int t = ok->tag();
  // The caption is at t+100 and the accepted answer at t+200, where t is the button's tag.
  auto rightLabel = row->viewWithTag(t + 100);
  auto accepted = std::dynamic_pointer_cast<UILabel>(row->viewWithTag(t + 200));
  ok->setSelected(!ok->isSelected());
  rightLabel->setHidden(false);
  accepted->setHidden(false);
  field->setUserInteractionEnabled(false);
  ok->setUserInteractionEnabled(false);
  field->resignFirstResponder();
  // Judged against the accepted-answer text the row shows.
  const bool right = KpZJudging::isFillInRight(accepted->text(), field->text());
  // Only a right answer turns green; a wrong one stays red as built.
  if (right) accepted->setTextColor(UIColor::greenColor());
  const char* mark = right ? "dui" : "error";
  ok->setBackgroundImage(UIImage::imageNamed(mark), UIControlStateNormal);
  ok->setBackgroundImage(UIImage::imageNamed(mark), UIControlStateSelected);
  return right;
}

void KpZTrainingViewController::placeChip(QuestionDragButton& chip, UILabel& text, const KpZJudging::DragDrop& drop) {
  // A right drop marks the chip selected; a wrong one disables it, which the disabled red title
  // shows. The marker in the sentence then takes the chip's text either way.
  if (drop.right) {
    chip.setSelected(true);
  } else {
    chip.setEnabled(false);
  }
  text.setText(KpZJudging::fillMarker(text.text(), drop.markerNumber, chip.answer->content));
}

// ---- Answers the server holds or the device keeps

void KpZTrainingViewController::showAnswersIn(const std::shared_ptr<UIView>& parent, const KpZTestTrainGroup& group) {
  // Iterates over a copy of the subviews list.
  for (const auto& v : std::vector<std::shared_ptr<UIView>>(parent->subviews())) {
    if (auto ok = std::dynamic_pointer_cast<KpZBlanksButton>(v)) {
      auto field = blankField(ok);
      // Rows already closed are skipped, so a row shows an answer once.
      if (!field || !ok->isUserInteractionEnabled()) continue;
      const auto& q = *ok->questionlist;
      const auto& option = q.questionAnswerListArray[static_cast<std::size_t>(ok->tag() - 100)];
      for (const auto& answer : knownAnswers(q.studentExaminationQuestionId)) {
        const auto [answerId, typed] = KpZJudging::splitAnswer(answer);
        if (answerId != option.questionAnswerId) continue;
        field->setText(typed);
        showBlank(ok, field);
        // The first known answer for this blank's option is shown.
        break;
      }
      continue;
    }
    if (auto chip = std::dynamic_pointer_cast<QuestionDragButton>(v)) {
      auto text = chip->destinarylabel.lock();
      // Chips already placed or disabled are skipped.
      if (!text || !chip->question || !chip->answer || chip->isSelected() || !chip->isEnabled()) continue;
      const auto& q = *chip->question;
      for (const auto& answer : knownAnswers(q.studentExaminationQuestionId)) {
        const auto [answerId, blank] = KpZJudging::splitAnswer(answer);
        if (answerId != chip->answer->questionAnswerId) continue;
        // The chip lands where it landed before: the one blank, or the blank its answer names.
        const long long marker = q.questionType == 1 ? 1 : std::strtoll(blank.c_str(), nullptr, 10) + 1;
        const auto drop = KpZJudging::judgeDrop(q.questionType, answerId, chip->answer->blankIndex, chip->answer->isCorrect,
                                                chip->anserlistarray ? chip->anserlistarray->size() : 0, text->text(),
                                                [marker](long long n) { return n == marker; });
        // The chip lands only when judging rebuilds the same answer string that was stored.
        if (drop.kind != KpZJudging::DragDrop::Kind::Placed || drop.answer != answer) continue;
        placeChip(*chip, *text, drop);
        break;
      }
      continue;
    }
    if (auto button = std::dynamic_pointer_cast<UIButton>(v)) {
      const auto chosen = V::chosenOption(group, button->tag());
      auto questionView = button->superview();
      // Only open questions count, and only when the tag lookup finds this very button, so another
      // view with the same tag is not taken for it.
      if (chosen && questionView && questionView->isUserInteractionEnabled() &&
          questionView->viewWithTag(button->tag()) == button) {
        const std::string given = KpZJudging::choiceAnswer(chosen->option->questionAnswerId);
        const auto answers = knownAnswers(chosen->question->studentExaminationQuestionId);
        if (std::find(answers.begin(), answers.end(), given) != answers.end()) showChoice(button, *chosen);
      }
      continue;
    }
    // Any other view is searched recursively.
    showAnswersIn(v, group);
  }
}

void KpZTrainingViewController::answerEnded(const KpZAnswerSender::Delivery& delivery) {
  if (!testTrain_ || closedElsewhere_) return;
  const KpZTestTrainQuestion* question = nullptr;
  std::size_t page = 0;
  // The groups read so far hold the questions answered on this screen; the rest are read only
  // for an answer kept from before that none of them holds.
  for (const bool read : {true, false}) {
    // The search stops as soon as the question is found.
    for (std::size_t p = 0; p < noted_.size() && !question; ++p) {
      if (noted_[p] != read) continue;
      for (const auto& q : groupAt(p).qusetionListArray) {
        // An empty id never matches.
        if (!q.studentExaminationQuestionId.empty() && q.studentExaminationQuestionId == delivery.questionId) {
          question = &q;
          page = p;
          break;
        }
      }
    }
  }
  // Answers of other papers (kept from before) are not this screen's to show.
  if (!question) return;
  switch (delivery.outcome) {
    case KpZAnswerSender::Outcome::Stored:
      // Kept in given_, so a page built later shows this answer.
      given_[delivery.questionId].push_back(delivery.answer);
      break;
    case KpZAnswerSender::Outcome::AttemptSubmitted:
      submittedElsewhere();
      break;
    case KpZAnswerSender::Outcome::WaitsForLogIn:
      ProgressHUD_Toast::showError(delivery.message);
      break;
    case KpZAnswerSender::Outcome::AnsweredBefore:
      // The question holds another answer (given on another device): that one stands, and the
      // controls show it and its mark in place of the one tapped here.
      ProgressHUD_Toast::showError(delivery.message.empty() ? std::string("这道题已经作答") : delivery.message);
      showStoredInstead(*question, page, delivery.answer, delivery.storedAnswer);
      break;
    case KpZAnswerSender::Outcome::Refused:
      ProgressHUD_Toast::showError(delivery.message.empty() ? std::string("提交失败") : delivery.message);
      reopenQuestion(*question, page, delivery.answer);
      break;
  }
}

void KpZTrainingViewController::showStoredInstead(const KpZTestTrainQuestion& q, std::size_t page, const std::string& refused,
                                                  const std::string& stored) {
  auto& given = given_[q.studentExaminationQuestionId];
  // The stored answer is added only once.
  if (std::find(given.begin(), given.end(), stored) == given.end()) given.push_back(stored);
  // The refused answer's controls open again, then every answer the question holds shows on them.
  reopenQuestion(q, page, refused);
  // Makes sure the question counts as answered, since it now holds the stored answer.
  countAnswered(q);
  // Only a page already built is redrawn; one built later shows the answers as it is built.
  if (page < pager_->viewControllers.size() && pager_->viewControllers[page]) {
    showAnswersIn(pager_->viewControllers[page]->view(), testTrain_->questionGroupListArray[page]);
  }
}

void KpZTrainingViewController::reopenQuestion(const KpZTestTrainQuestion& q, std::size_t page, const std::string& refused) {
  // Read before any control changes, and including answers kept on the device.
  const auto known = knownAnswers(q.studentExaminationQuestionId);
  // A page not built yet shows the question open when it is built.
  if (page < pager_->viewControllers.size() && pager_->viewControllers[page]) {
    const auto& group = testTrain_->questionGroupListArray[page];
    // Only the blank whose option the refused answer names is opened again.
    const std::string refusedId = KpZJudging::splitAnswer(refused).first;
    std::shared_ptr<UIView> dragView;
    std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& parent) {
      for (const auto& v : std::vector<std::shared_ptr<UIView>>(parent->subviews())) {
        if (auto ok = std::dynamic_pointer_cast<KpZBlanksButton>(v)) {
          auto field = blankField(ok);
          const std::size_t row = static_cast<std::size_t>(ok->tag() - 100);
          if (!field || ok->questionlist->studentExaminationQuestionId != q.studentExaminationQuestionId ||
              q.questionAnswerListArray[row].questionAnswerId != refusedId) {
            continue;
          }
          // The row opens again as it was built; the typed text stays to be confirmed again.
          auto row_ = ok->superview();
          row_->viewWithTag(ok->tag() + 100)->setHidden(true);
          auto accepted = std::dynamic_pointer_cast<UILabel>(row_->viewWithTag(ok->tag() + 200));
          accepted->setHidden(true);
          accepted->setTextColor(UIColor::redColor());
          field->setUserInteractionEnabled(true);
          ok->setUserInteractionEnabled(true);
          ok->setSelected(false);
          ok->setBackgroundImage(UIImage::imageNamed("ok"), UIControlStateNormal);
          ok->setBackgroundImage(nullptr, UIControlStateSelected);
          continue;
        }
        if (auto chip = std::dynamic_pointer_cast<QuestionDragButton>(v)) {
          // The view holding this question's first chip is kept, to be rebuilt below.
          if (chip->question && chip->question->studentExaminationQuestionId == q.studentExaminationQuestionId && !dragView) {
            dragView = chip->superview();
          }
          continue;
        }
        if (auto button = std::dynamic_pointer_cast<UIButton>(v)) {
          const auto chosen = V::chosenOption(group, button->tag());
          auto questionView = button->superview();
          if (!chosen || chosen->question->studentExaminationQuestionId != q.studentExaminationQuestionId || !questionView || questionView->viewWithTag(button->tag()) != button) continue;
          // The option's index is the tag minus option 0's tag; for example, option 2 gets back
          // its "choose2" image.
          const int option = button->tag() - KpZJudging::optionTag(chosen->questionIndex, 0);
          button->setSelected(false);
          button->setImage(UIImage::imageNamed("choose" + std::to_string(option)), UIControlStateNormal);
          button->setImage(nullptr, UIControlStateSelected);
          // The question view takes taps again.
          questionView->setUserInteractionEnabled(true);
          continue;
        }
        walk(v);
      }
    };
    walk(pager_->viewControllers[page]->view());
    // A sentence with chips is built again: its text holds the placed words. (A reading group's
    // sentence is left as it shows.)
    const long long st = group.questionStemType;
    const bool reading = st == 7 || st == 13 || st == 17 || st == 19 || st == 21;
    if (dragView && dragView->superview() && !reading) {
      const auto& questions = group.qusetionListArray;
      // The question's index in its group, from its place in the group's array.
      const auto at = static_cast<int>(&q - questions.data());
      const std::string key = std::to_string(page);
      // The page's listen button, URL and stacking cursor are saved and restored, so the rebuild
      // changes none of them; the new view simply takes the old one's place.
      const auto keepButton = audioURLBtn[key];
      const auto keepURL = audioURLs[key];
      const double keepY = lasty;
      lasty = dragView->y();
      auto fresh = daAnJiheViewWithQuestionList(q, at, page);
      lasty = keepY;
      audioURLBtn[key] = keepButton;
      audioURLs[key] = keepURL;
      // The rebuilt view takes the old view's frame exactly.
      fresh->setFrame(dragView->frame());
      dragView->superview()->insertSubviewAbove(fresh, dragView);
      dragView->removeFromSuperview();
      // Answers still known land on the fresh chips.
      showAnswersIn(fresh, group);
    }
  }
  // Counted as answered only while another answer of it stands.
  if (known.empty() && mywrittenarray.erase(q.questionId) != 0) ++testTrain_->totalQuestions;
}

void KpZTrainingViewController::move(const std::shared_ptr<UIGestureRecognizer>& g) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(g);
  auto chip = pan ? std::dynamic_pointer_cast<QuestionDragButton>(pan->view()) : nullptr;
  if (!chip || !chip->question || !chip->answer) return;
  auto text = chip->destinarylabel.lock();
  auto holder = chip->superview();
  if (!text || !holder) return;
  const auto& q = *chip->question;
  const auto& option = *chip->answer;
  const auto state = pan->state();
  // A placed chip, or a type-1 sentence whose single marker is gone, cannot be dragged; the
  // gesture only clears the outline when it ends.
  if (chip->isSelected() || (q.questionType == 1 && !KpZJudging::hasMarker(text->text(), 1))) {
    if (selectview && state != UIGestureRecognizerState::Began && state != UIGestureRecognizerState::Changed) {
      selectview->removeFromSuperview();
      selectview.reset();
    }
    return;
  }
  if (state == UIGestureRecognizerState::Began) {
    if (selectview) selectview->removeFromSuperview();
    // An 80×30 outline follows the finger; the chip itself stays where it is.
    selectview = UIView::create(CGRectMake(0, 0, 80, 30));
    selectview->setBackgroundColor(UIColor::colorWithWhite(1, 0.2));
    selectview->layer()->setBorderWidth(1);
    selectview->layer()->setBorderColor(UIColor::yellowColor());
    selectview->layer()->setCornerRadius(5);
    selectview->setClipsToBounds(true);
    selectview->setCenter(chip->center());
    selectview->setUserInteractionEnabled(false);
    holder->addSubview(selectview);
    return;
  }
  if (!selectview) return;
  if (state == UIGestureRecognizerState::Changed) {
    const CGPoint d = pan->translationInView(holder);
    // The outline is centred at the chip's centre plus the pan's translation.
    selectview->setCenter(CGPointMake(chip->center().x + d.x, chip->center().y + d.y));
    return;
  }
  const CGPoint at = selectview->center();
  selectview->removeFromSuperview();
  selectview.reset();
  // A cancelled or failed gesture drops nothing.
  if (state != UIGestureRecognizerState::Ended) return;
  auto font = text->font() ? text->font() : UIFont::systemFontOfSize(13);
  // Measures text for the marker rects: fitted to width w, with the height capped at h.
  const KpZJudging::Measure measure = [font](const std::string& s, double w, double h, bool byChar) {
    const CGSize size = TextLayout::measure(s, font, w, 0, byChar ? NSLineBreakMode::ByCharWrapping : NSLineBreakMode::ByWordWrapping);
    return KpZJudging::Box{0, 0, size.width, std::min(size.height, h)};
  };
  const std::string labelText = text->text();
  const CGRect labelFrame = text->frame();
  auto drop = KpZJudging::judgeDrop(q.questionType, option.questionAnswerId, option.blankIndex, option.isCorrect,
                                    chip->anserlistarray ? chip->anserlistarray->size() : 0, labelText, [&](long long n) {
                                      // A marker counts only when the outline's centre lies inside
                                      // that marker's rect in the label.
                                      auto r = KpZJudging::markerRect(labelText, n, box(labelFrame), measure);
                                      return r && KpZJudging::checkPointIsInRect(at.x, at.y, *r);
                                    });
  // A bad answer index only shows a toast.
  if (drop.kind == KpZJudging::DragDrop::Kind::BadIndex) {
    ProgressHUD_Toast::showError("当前答案索引异常，无法拖拽");
    return;
  }
  // Any other result that is not a placement (a miss) changes nothing.
  if (drop.kind != KpZJudging::DragDrop::Kind::Placed) return;
  countAnswered(q);
  placeChip(*chip, *text, drop);
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId, drop.answer);
}

// ---- Listening and video

void KpZTrainingViewController::soundClicks(const std::shared_ptr<UIControl>& sender) {
  auto button = std::dynamic_pointer_cast<UIButton>(sender);
  if (!button) return;
  // Plays the current page's URL, not the one of the button's tag.
  const std::string url = audioURLs[std::to_string(pager_->currentPage)];
  if (!V::isWebURL(url)) return;
  auto& player = musicDic[url];
  // A new player is made when there is none or its ob is not 1.
  if (!player || player->ob != 1) player = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 1, 1), url);
  const char* image = "btn_listen_pressed";
  // A selected button pauses and shows the normal image; otherwise it plays and shows the pressed
  // one. The selection then flips.
  if (button->isSelected()) {
    player->puasePlay();
    image = "btn_listen_normal";
  } else {
    player->startPlay();
  }
  button->setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed(image), UIControlStateSelected);
  button->setSelected(!button->isSelected());
}

void KpZTrainingViewController::longPressGesture(const std::shared_ptr<UIGestureRecognizer>& hold) {
  // Acts once, when the hold begins.
  if (hold->state() != UIGestureRecognizerState::Began) return;
  auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
  std::weak_ptr<KpZTrainingViewController> weak = self();
  sheet->addAction(UIAlertAction::actionWithTitle("停止播放", UIAlertActionStyle::Default, [weak](const auto&) {
    if (auto s = weak.lock()) s->stop();
  }));
  sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel));
  presentViewController(sheet, true);
}

void KpZTrainingViewController::stop() {
  AudioPlayer::sharedInstance()->stop();
  // Without listen buttons only the shared player is stopped.
  if (audioURLBtn.empty()) return;
  const std::string key = std::to_string(pager_->currentPage);
  if (auto button = audioURLBtn[key]) {
    button->setSelected(false);
    button->setBackgroundImage(UIImage::imageNamed("btn_listen_normal"), UIControlStateNormal);
  }
  const std::string url = audioURLs[key];
  if (url.empty()) return;
  auto it = musicDic.find(url);
  if (it == musicDic.end()) return;
  // The player is paused and removed, so the next tap on the button makes a fresh one.
  if (it->second && it->second->ob == 1) it->second->removeAllNotice();
  if (it->second) it->second->puasePlay();
  musicDic.erase(it);
}

void KpZTrainingViewController::playVideo(const std::shared_ptr<UIControl>& sender) {
  // The player is found from indexWithVideoDic through the tapped button.
  auto player = sender ? V::videoPlayer(indexWithVideoDic, *sender) : nullptr;
  if (player && navigationController()) navigationController()->pushViewController(player, false);
}
