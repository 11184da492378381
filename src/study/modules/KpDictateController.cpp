/*
 * Runs a dictation: one row per word, each with a sound button, a text field and a hidden correct
 * answer. Typing is copied into `typed_`, and `cells_` keeps weak links to the rows so sub can set
 * verdicts on them. A submit runs as a chain, each step started under the "submit" purpose: answer
 * sheet, then exam submit, then score, then word list, and finally the result screen. Any step
 * that fails ends in stopChain. A refused answer sheet skips straight to fetching the score.
 */
#include "study/modules/KpDictateController.h"

#include <cmath>

#include "Lib/audio/AudioPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "exam/KpZAnswerSender.h"
#include "foundation/Log.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "quartz/CALayer.h"
#include "study/modules/KpDictateResultController.h"
#include "study/modules/KpExerciseLinks.h"
#include "study/modules/questionCell.h"
#include "KpZJudging.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"

namespace {

constexpr const char* kRequestFailed = "请求失败";
constexpr const char* kNoDictationResult = "暂无结果";

// Every reply in the chain counts as a success only when it reads as one under KpReply's IsOne
// rule.
bool succeeded(const Value& reply) { return KpReply::succeeded(reply, KpReply::Reading::IsOne); }

// A reply with an empty message falls back to the given text.
std::string messageOf(const Value& reply, const char* fallback) {
  const std::string m = stringValue(valueFor(reply, "message"));
  return m.empty() ? fallback : m;
}

bool isWebURL(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// A question with no answers gives a static empty answer, so callers always get a valid reference.
const KpZTestTrainQuestionAnwser& firstAnswer(const KpZTestTrainQuestion& q) {
  static const KpZTestTrainQuestionAnwser none;
  return q.answerList.empty() ? none : q.answerList.front();
}

}  // namespace

void KpDictateController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto me = self();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width;
  const double H = s.height;
  auto v = view();
  const CGRect V = v->frame();
  // A resumed attempt's words start with what it holds of them.
  typed_.clear();
  for (const auto& q : dictate.questionListArray) typed_.push_back(firstAnswer(q).myAnswer);
  // One weak slot per word, filled as each row's cell is first made.
  cells_.assign(dictate.questionListArray.size(), {});

  auto tap = UITapGestureRecognizer::initWithTarget(me, &KpDictateController::viewTapped);
  // The tap that ends editing still lets touches through to the fields and buttons under it.
  tap->cancelsTouchesInView = false;
  v->addGestureRecognizer(tap);

  auto submit = UIButton::buttonWithType(UIButtonType::Custom);
  submit->setFrame(CGRectMake(10, V.origin.y + V.size.height - 50, V.size.width - 20, 44));
  submit->layer()->setCornerRadius(8);
  submit->setBackgroundColor(UIColor::redColor());
  submit->setTitle("提交", UIControlStateNormal);
  submit->addTarget(me, &KpDictateController::sub, UIControlEventTouchUpInside);
  v->addSubview(submit);

  auto table = UITableView::create(CGRectMake(10, 75, W - 20, 2 * H / 3));
  table->setDataSource(me);
  table->setDelegate(me);
  table->separatorStyle = UITableViewCellSeparatorStyle::None;
  table->setBackgroundColor(UIColor::clearColor());
  questionTable = table;
  v->setBackgroundColor(UIColor::clearColor());

  // The "kuang" frame picture sits 5 points outside the table on each side and is 30 points taller
  // than it.
  auto frame = UIImageView::create(CGRectMake(5, 70, W - 10, table->height() + 30));
  frame->setImage(UIImage::imageNamed("kuang"));
  kuang = frame;
  v->addSubview(frame);
  v->addSubview(table);
  // With no words, a notice replaces the empty table.
  if (dictate.questionListArray.empty()) v->addSubview(KpExerciseLinks::nothingToPractiseLabel(CGRectMake(10, 85, W - 20, 44)));
  // The submit button is brought above the frame and the table that were added after it.
  v->bringSubviewToFront(submit);
}

void KpDictateController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // The shared player is stopped so a word does not keep sounding after the screen is left.
  AudioPlayer::sharedInstance()->stop();
}

long KpDictateController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(dictate.questionListArray.size());
}

double KpDictateController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  return kRowHeight;
}

std::shared_ptr<UITableViewCell> KpDictateController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  // Row 3 of section 0 gets the identifier "Cell03".
  const std::string identifier = "Cell" + std::to_string(indexPath.section()) + std::to_string(indexPath.row());
  // Every row has an identifier of its own, so it gets its own cell back with its text.
  auto cell = std::dynamic_pointer_cast<questionCell>(tableView->dequeueReusableCellWithIdentifier(identifier));
  if (cell) return cell;
  // Made to the table's width, so that the answer line ends inside the row.
  cell = questionCell::create(UITableViewCellStyle::Subtitle, identifier);
  cell->setFrame(CGRectMake(0, 0, tableView->width(), kRowHeight));
  cell->makeView();
  const auto row = static_cast<std::size_t>(indexPath.row());
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  cell->setBackgroundColor(UIColor::clearColor());
  // The lock() calls rely on makeView having just filled these weak links.
  cell->indexLable.lock()->setText(std::to_string(row + 1) + ".");

  auto sound = cell->soundBtn.lock();
  sound->setImage(UIImage::imageNamed("video"), UIControlStateNormal);
  sound->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  // The button's tag holds the row number, which soudclick reads back.
  sound->setTag(static_cast<int>(row));
  sound->accessibilityLabel = "读音" + std::to_string(row + 1);
  sound->addTarget(self(), &KpDictateController::soudclick, UIControlEventTouchUpInside);

  // The correct answer shown is the content of the word's first answer.
  const std::string accepted = row < dictate.questionListArray.size() ? firstAnswer(dictate.questionListArray[row]).content : "";
  auto correct = std::make_shared<NSAttributedString>("正确答案: " + accepted);
  NSTextAttributes red;
  red.font = UIFont::systemFontOfSize(14);
  red.foregroundColor = UIColor::redColor();
  correct->addAttributes(red, NSMakeRange(0, correct->length()));
  NSTextAttributes black;
  black.foregroundColor = UIColor::blackColor();
  // The whole line is set to red at 14 points, then its first 6 characters, "正确答案: ", are turned
  // black.
  correct->addAttributes(black, NSMakeRange(0, 6));
  auto correctLabel = cell->correctLable.lock();
  correctLabel->setAttributedText(correct);
  correctLabel->setHidden(true);

  auto field = cell->answer.lock();
  field->delegate = weakAs<UITextFieldDelegate>();
  field->accessibilityLabel = "答案" + std::to_string(row + 1);
  // Every keystroke copies the field's text into `typed_[row]`, so the answer is kept even after
  // the cell scrolls out of view.
  if (row < typed_.size()) {
    field->setText(typed_[row]);
    std::weak_ptr<KpDictateController> weak = self();
    field->addAction(
        [weak, row](const std::shared_ptr<UIControl>& sender) {
          auto me = weak.lock();
          auto f = std::dynamic_pointer_cast<UITextField>(sender);
          if (me && f && row < me->typed_.size()) me->typed_[row] = f->text();
        },
        UIControlEventEditingChanged);
    cells_[row] = cell;
  }
  return cell;
}

void KpDictateController::soudclick(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  // The tag is the row number set in cellForRowAtIndexPath.
  const auto i = static_cast<std::size_t>(sender->tag());
  if (i >= dictate.questionListArray.size()) return;
  const std::string& url = dictate.questionListArray[i].audio;
  // Only a web address is a sound to fetch.
  if (!isWebURL(url)) return;
  AudioPlayer::sharedInstance()->playWithAudios(url);
}

void KpDictateController::viewTapped(const std::shared_ptr<UITapGestureRecognizer>&) { view()->endEditing(true); }

void KpDictateController::textFieldDidBeginEditing(UITextField& field) {
  auto table = questionTable.lock();
  auto content = field.superview();
  auto cell = content ? content->superview() : nullptr;
  if (!table || !cell) return;
  const CGSize s = UIScreen::mainScreen().bounds().size;
  // The row's place on the screen: its y in the table's content less how far the table scrolled.
  const double cy = cell->y() - table->contentOffset().y;
  // With the row at cy 300 and a view 600 high, lift = trunc(300 + 200 - 384) = 116, so the table
  // and frame move up by 116 points.
  double lift = std::trunc(cy + 200 - (view()->height() - 216));
  // A lift of 216 or more is held at 186.
  if (lift >= 216) lift = 186;
  // A row already high enough needs no lift.
  if (lift < 1) return;
  auto frame = kuang.lock();
  UIView::beginAnimations("ResizeForKeyboard");
  UIView::setAnimationDuration(0.5);
  table->setFrame(CGRectMake(10, 75 - lift, s.width - 20, 2 * s.height / 3));
  if (frame) frame->setY(70 - lift);
  UIView::commitAnimations();
}

// The frame returns to y 70 and the table to y 75, undoing any lift.
void KpDictateController::textFieldDidEndEditing(UITextField&) {
  auto table = questionTable.lock();
  auto frame = kuang.lock();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  UIView::animateWithDuration(0.5, [&] {
    if (frame) frame->setY(70);
    if (table) table->setFrame(CGRectMake(10, 75, s.width - 20, 2 * s.height / 3));
  });
}

// Builds one entry per word, joined by commas: "examQuestionId_answerId|typed". For example, two
// words give "q1_a1|cat,q2_a2|dog".
std::string KpDictateController::answerValue() const {
  std::string value;
  for (std::size_t i = 0; i < dictate.questionListArray.size(); ++i) {
    const auto& q = dictate.questionListArray[i];
    if (i) value += ",";
    value += q.studentExaminationQuestionId + "_" + firstAnswer(q).questionAnswerId + "|" + typedText(i);
  }
  return value;
}

void KpDictateController::sub(const std::shared_ptr<UIButton>&) {
  // One submit at a time; with no words there is nothing to send.
  if (isSubmitting()) return;
  if (dictate.questionListArray.empty()) {
    ProgressHUD_Toast::showError(KpExerciseLinks::kNothingToPractise);
    return;
  }
  view()->endEditing(true);
  for (std::size_t i = 0; i < dictate.questionListArray.size(); ++i) {
    auto cell = i < cells_.size() ? cells_[i].lock() : nullptr;
    if (!cell) continue;
    // The verdict is set on the row but never shown: the result screen shows the server's.
    const bool same = KpZJudging::isDictationWordRight(firstAnswer(dictate.questionListArray[i]).content, typedText(i));
    auto judge = cell->judge.lock();
    judge->setImage(UIImage::imageNamed(same ? "dui" : "error"));
    judge->setHidden(true);
  }
  // The progress overlay stays up until stopChain or a later step of the chain hides it.
  ProgressHUD::showHUDAddedTo(view(), true);
  submitAnswers(answerValue());
}

// First step of the chain: the per-word answer sheet goes out.
void KpDictateController::submitAnswers(const std::string& value) {
  std::weak_ptr<KpDictateController> weak = self();
  auto ticket = requests_.start("submit");
  KpNetwork::POSTWithURL(
      "/Examination/SubmitStudentExaminationQuestion",
      Value{{"studentExaminationQuestionId", dictate.questionListArray.front().studentExaminationQuestionId},
            {"questionSubmitAnswerStr", value}},
      ticket.guard([weak](const Value& reply) {
        NSLog("听写答案: " + stringValue(valueFor(reply, "message")));
        auto me = weak.lock();
        if (!me) return;
        // A refused answer sheet is never followed by a submit that would score it as wrong. It
        // may be refused because the attempt is already scored (a submit whose reply was lost):
        // then that attempt's result is what the pupil is owed.
        if (!succeeded(reply)) {
          const std::string examId = me->dictate.studentExaminationId.value_or("");
          const std::string refusal = messageOf(reply, "提交失败");
          // The words typed here did not count: the pupil is told so before the result the
          // server holds opens.
          if (!me->submitSent_ && KpZAnswerSender::meansAttemptSubmitted(refusal)) {
            ProgressHUD_Toast::showError("这次练习已在其他设备上提交");
          }
          // The score is fetched for the dictation's own exam id, with the refusal message passed
          // along as the reason to show if no score comes back.
          return me->fetchScore(examId, refusal);
        }
        // An accepted sheet moves on to submitting the whole exam.
        me->submitExam();
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto me = weak.lock()) me->stopChain(kRequestFailed);
      }));
}

void KpDictateController::submitExam() {
  std::weak_ptr<KpDictateController> weak = self();
  auto ticket = requests_.start("submit");
  // Set before the exam submit is sent, so a later refused sheet is not reported as having come
  // from another device.
  submitSent_ = true;
  KpNetwork::POSTWithURL(
      "/Examination/SubmitStudentExamination",
      Value{{"studentExaminationId", dictate.studentExaminationId.value_or("")}},
      ticket.guard([weak](const Value& reply) {
        auto me = weak.lock();
        if (!me) return;
        ProgressHUD::hideAllHUDsForView(me->view(), true);
        if (!succeeded(reply)) return me->stopChain(messageOf(reply, "提交失败"));
        ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
        const Value& data = valueFor(reply, "data");
        // A non-empty string or a number in "data" is used as the exam id; anything else falls
        // back to the dictation's own id.
        std::string examId = (data.is_string() && !data.get<std::string>().empty()) || data.is_number()
                                 ? stringValue(data)
                                 : me->dictate.studentExaminationId.value_or("");
        me->fetchScore(examId);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto me = weak.lock()) me->stopChain(kRequestFailed);
      }));
}

void KpDictateController::fetchScore(const std::string& examId, const std::string& refusal) {
  std::weak_ptr<KpDictateController> weak = self();
  auto ticket = requests_.start("submit");
  KpNetwork::POSTWithURL(
      "/Examination/ShowSubmitStudentExamination", Value{{"studentExaminationId", examId}},
      ticket.guard([weak, examId, refusal](const Value& reply) {
        auto me = weak.lock();
        if (!me) return;
        ProgressHUD::hideAllHUDsForView(me->view(), true);
        // No score for an attempt whose answers were refused: the refusal is the reason.
        if (!succeeded(reply)) return me->stopChain(refusal.empty() ? messageOf(reply, kRequestFailed) : refusal);
        // Without a score there is no result to show: the pupil stays on the words.
        if (!valueFor(reply, "data").is_object()) return me->stopChain(messageOf(reply, kNoDictationResult));
        me->result = KpZResult::initWithDictionary(valueFor(reply, "data"));
        // The score is kept in `result` until the word list arrives, and both go to the result
        // screen together.
        me->fetchWords(examId);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto me = weak.lock()) me->stopChain(kRequestFailed);
      }));
}

void KpDictateController::fetchWords(const std::string& examId) {
  std::weak_ptr<KpDictateController> weak = self();
  auto ticket = requests_.start("submit");
  KpNetwork::POSTWithURL(
      "/Examination/ShowStudentExaminationQuestionList", Value{{"Type", "1"}, {"StudentExaminationId", examId}},
      ticket.guard([weak](const Value& reply) {
        auto me = weak.lock();
        if (!me) return;
        if (!succeeded(reply)) return me->stopChain(messageOf(reply, kRequestFailed));
        if (!valueFor(reply, "data").is_object()) return me->stopChain(messageOf(reply, kNoDictationResult));
        me->testTrain = KpZTestTrain::initWithDictionary(valueFor(reply, "data"));
        // Only the first question group's words are passed on; with no groups, an empty group is
        // used.
        me->testGroup = me->testTrain.questionGroupListArray.empty() ? KpZTestTrainGroup{}
                                                                     : me->testTrain.questionGroupListArray.front();
        auto resultScreen = KpDictateResultController::initWithResult(me->result, me->testGroup.qusetionListArray);
        resultScreen->view()->setBackgroundColor(UIColor::whiteColor());
        // The result screen is pushed through pushWhileOnTop, which receives this screen as well
        // as the new one.
        KpExerciseLinks::pushWhileOnTop(me, resultScreen, true);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto me = weak.lock()) me->stopChain(kRequestFailed);
      }));
}

// Every failed step ends here: the overlay goes away, the message is shown, and the pupil stays on
// the words.
void KpDictateController::stopChain(const std::string& toast) {
  ProgressHUD::hideAllHUDsForView(view(), true);
  ProgressHUD_Toast::showError(toast);
}
