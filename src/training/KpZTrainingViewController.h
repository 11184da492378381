#pragma once
#include "foundation/ObjectClass.h"
// The exam player: fetches one test of an exam kind ("/Examination/ET"), shows it one question
// group per page, judges each answer on the device for feedback and sends it at once, times the
// attempt, flies a coin to the board on every right answer, and submits the whole test, opening
// its scored result. A reply that says the test is a passage to redo hands over to the passage
// page. Page building and the answer handlers live in KpZTrainingViewController_Questions.cpp.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exam/KpZAnswerSender.h"
#include "exam/KpZTestTrain.h"
#include "KpZJudging.h"
#include "network/KpRequestOwner.h"
#include "questions/KpZQuestionViews.h"
#include "questions/KpZAnswerTarget.h"
#include "uikit/UIViewController.h"

class KpKeyboardScroller;
class KpZGroupPager;
class NSTimer;
class TloAVPlayer;
class UIButton;
class UIControl;
class UIGestureRecognizer;
class UILabel;
class UIView;
class QuestionDragButton;
class KpZBlanksButton;
class UITextField;

class KpZTrainingViewController : public UIViewController, public KpZAnswerTarget {
 public:
  KpZTrainingViewController();
  ~KpZTrainingViewController() override;
  OBJECT_CLASS(KpZTrainingViewController)

  // Opening properties.
  std::string type, where, top;
  std::string teachingTaskId, teachingTaskItemId, ClassTextBookIdOrMyTextBookId, freiarbeitId;
  std::string weekIndex, teachingPlanId, targetId, questionId, toUserId, ChallengeId;
  std::string KnowledgePointCategoryId, StudentExaminationId, directExercise, StudentExaminationQuestionId;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The request fields of "/Examination/ET" for the exam kind (sets `where`/`directExercise` as
  // kinds "1", "3" and "17" do).
  Value examFields();

  // ---- Answer handlers (also wired by the reading-passage view).
  void answerButtonClick(const std::shared_ptr<UIControl>& sender) override;
  void okButtonClick(const std::shared_ptr<UIControl>& sender) override;
  void move(const std::shared_ptr<UIGestureRecognizer>& pan) override;
  void bezierPathAnimitionWithRect(const std::shared_ptr<UIView>& control);

  // ---- Listen buttons and video.
  void soundClicks(const std::shared_ptr<UIControl>& sender);
  void longPressGesture(const std::shared_ptr<UIGestureRecognizer>& hold);
  void stop();
  void playVideo(const std::shared_ptr<UIControl>& sender);

  // What the exam reply's text does (the request's completion): the refusal's toast, the passage
  // handover, or the paper's pages built and the clock started. The groups are read as their
  // pages come near; text that is no JSON object fails as the request does ("加载失败").
  void etReplyText(std::string text);

  // State read by tests and the reading view: the test with every group read.
  std::optional<KpZTestTrain> testTrain() const {
    auto test = testTrain_;
    if (test) test->readAllGroups();
    return test;
  }
  long long totalQuestions() const { return testTrain_ ? testTrain_->totalQuestions : 0; }
  bool viewShouldShow = true;
  // Whether the exam request has been answered (or has failed).
  bool examRequestDone = false;
  long long timer = 0;
  std::shared_ptr<KpZGroupPager> pager() const { return pager_; }
  int currentPage() const;
  // The listen players by URL.
  std::map<std::string, std::shared_ptr<TloAVPlayer>> musicDic;
  static int playlistIndex;

 private:
  void leftBarButtonClick();
  void rightBarButtonClick();
  void submitConfirmed();
  void requestFailed();
  void buildPages();
  void pageBuilt(std::size_t index, const std::shared_ptr<UIView>& page, double topY);
  void startClock();
  void stopClock();
  void timerVoid();
  void calculateSelectedIndex(int page);
  bool onTopOfStack() const;
  void audioPlay2();
  void audioStop2();
  bool musicOn() const;
  // Page building (Questions.cpp).
  std::shared_ptr<UIView> erJiScrollerViewwithInteger(std::size_t page);
  std::shared_ptr<UIView> isScrollerViewWithInteger(std::size_t page);
  std::shared_ptr<UIView> daAnJiheViewWithQuestionList(const KpZTestTrainQuestion& q, int k, std::size_t page);
  std::shared_ptr<UIButton> getButtonWithContent(const std::string& content, CGRect frame, int answerIdx, int questionIdx);
  std::shared_ptr<UIButton> listenButton(std::size_t page, const std::string& url);
  // The group a control was built on: its page's group, found from the control's place in the pager.
  const KpZTestTrainGroup* groupOf(const std::shared_ptr<UIView>& control) const;
  // What an answer shows on its controls, whether given now or kept from before: a choice's
  // marks and its closed question, a blank's verdict and its closed row (true when right), a
  // chip on the blank it was dropped on.
  void showChoice(const std::shared_ptr<UIButton>& button, const KpZQuestionViews::Chosen& chosen);
  bool showBlank(const std::shared_ptr<KpZBlanksButton>& ok, const std::shared_ptr<UITextField>& field);
  void placeChip(QuestionDragButton& chip, UILabel& text, const KpZJudging::DragDrop& drop);
  // The field of an OK button's row, when the row holds everything a blank needs.
  std::shared_ptr<UITextField> blankField(const std::shared_ptr<KpZBlanksButton>& ok) const;
  // Every answer the screen knows of shows on its question, as if just given: those the server
  // holds (the paper's own, and those it took since) and those kept on the device until it takes
  // them. A page shows them as it is built.
  void showAnswersIn(const std::shared_ptr<UIView>& parent, const KpZTestTrainGroup& group);
  std::vector<std::string> knownAnswers(const std::string& studentExaminationQuestionId) const;
  // What became of an answer sent: taken, refused (its question reads unanswered again), the
  // attempt submitted elsewhere (the pupil is told and sees the result), the log-in ended.
  void answerEnded(const KpZAnswerSender::Delivery& delivery);
  void reopenQuestion(const KpZTestTrainQuestion& q, std::size_t page, const std::string& refused);
  // A refused answer whose question holds `stored` (sent from another device): the question
  // shows the stored answer and its mark, as the server will score it.
  void showStoredInstead(const KpZTestTrainQuestion& q, std::size_t page, const std::string& refused, const std::string& stored);
  void submittedElsewhere();
  void openResult();
  // Lowers the count of unanswered questions once per question (by its id) and never below 0.
  void countAnswered(const KpZTestTrainQuestion& q);
  // A resumed attempt's count leaves out what the pupil answered before: those are counted. An
  // answer kept on the device that the server has not stored yet lowers the count itself (every
  // group is read for it only when the device keeps answers).
  void countStoredAnswers();
  // The group of page `p`, read when first asked for; the answers the server holds for it are
  // noted then (as answered, and to show on its page).
  const KpZTestTrainGroup& groupAt(std::size_t p);
  void noteStoredAnswers(const KpZTestTrainGroup& group);

  std::optional<KpZTestTrain> testTrain_;
  std::shared_ptr<KpZGroupPager> pager_;
  std::shared_ptr<KpKeyboardScroller> keyboardScroller_;
  std::shared_ptr<NSTimer> time_;
  // The paper's read ("paper") and the submit with the kept answers before it ("submit").
  KpRequestOwner requests_;
  bool left_ = false;
  std::map<std::string, std::string> indexWithVideoDic;
  std::set<std::string> mywrittenarray;  // questions counted as answered, by questionId
  std::shared_ptr<UIView> selectview;
  double lasty = 0;
  int listenCount = 0;
  std::map<std::string, std::string> audioURLs;
  std::map<std::string, std::shared_ptr<UIButton>> audioURLBtn;
  std::map<const UIView*, std::size_t> pageOfView_;
  // Answers the server holds, by studentExaminationQuestionId, as they went out.
  std::map<std::string, std::vector<std::string>> given_;
  std::vector<bool> noted_;  // by page: whether its group's stored answers are noted
  bool closedElsewhere_ = false;
  // The attempt ended while another screen covered this one: its result opens when this one
  // shows again, not over the screen the pupil went to.
  bool resultWhenBack_ = false;
};
